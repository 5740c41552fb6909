/*
 * Defines an audio player base that adds no state or behaviour.
 */
#include "modules/live/audioplayer/TQAudioPlayer.h"

TQAudioPlayer::TQAudioPlayer() = default;

TQAudioPlayer::~TQAudioPlayer() = default;
