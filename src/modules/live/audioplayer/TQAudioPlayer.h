#pragma once

#include <QObject>

// The base of an audio player of its own; the class mixes its audio through
// the real-time engine instead (TQLiveAudioPlayerLayout), so none is made.
class TQAudioPlayer : public QObject
{
    Q_OBJECT

public:
    TQAudioPlayer();
    ~TQAudioPlayer() override;
};
