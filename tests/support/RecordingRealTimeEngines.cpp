/*
 * Stands in for the media and message engines by writing what they are asked to do into a journal
 * owned elsewhere. The factory gives each engine it makes the same journal pointer, so the journal
 * must outlive them all. Loading or initialising stores the event delegate, and leaving notes how
 * many handlers it still lists. Sends are always counted, but kept with time and content only when
 * countOnly is off. Video frames, raw buffers and student actions passed in are freed here, so
 * callers must not touch them afterwards.
 */
#include "RecordingRealTimeEngines.h"

#include "actions/TQActionsFromNet.h"
#include "modules/live/communications/TQRTCEventDelegate.h"
#include "modules/live/communications/TQRTMEventDelegate.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "utils/TimeUtils.h"

RecordingRTC::~RecordingRTC()
{
    m_journal->events << QStringLiteral("rtc deleted");
}

int RecordingRTC::loadRTC(TQRTCLoadConfig config)
{
    m_delegate = config.eventDelegate;
    m_journal->events << QStringLiteral("rtc load");
    // Prepared results are used up from the front: {5, 0} makes the first load return 5 and the
    // second 0, as do all later ones.
    if (m_journal->loadResults.empty())
        return 0;
    const int result = m_journal->loadResults.front();
    m_journal->loadResults.erase(m_journal->loadResults.begin());
    return result;
}

void RecordingRTC::leaveRTC()
{
    m_journal->events << QStringLiteral("rtc leave");
    // -1 means there was no delegate, which keeps that case apart from a delegate with an empty
    // list (0).
    m_journal->rtcHandlersAtLeave.push_back(m_delegate ? m_delegate->size() : -1);
}

int RecordingRTC::pushExternalVideoFrame(ExternalVideoFrame *frame)
{
    if (frame) {
        // The bytes are copied because the frame is deleted below. The stride counts pixels, so
        // 640 by 360 gives 640 * 360 * 4 = 921600 bytes.
        QByteArray pixels;
        if (frame->format == ExternalVideoFrame::VIDEO_PIXEL_BGRA && frame->buffer)
            pixels = QByteArray(static_cast<const char *>(frame->buffer), frame->stride * frame->height * 4);
        m_journal->videoFrames.push_back({frame->format, frame->stride, frame->height, frame->timestamp, pixels});
    }
    delete frame;
    return 0;
}

void RecordingRTC::sendRTCMessage(std::string messageBody)
{
    ++m_journal->mediaCount;
    if (!m_journal->countOnly)
        m_journal->media.push_back({currentTimeMillis(), std::move(messageBody)});
}

RecordingRTM::~RecordingRTM()
{
    m_journal->events << QStringLiteral("rtm deleted");
}

void RecordingRTM::initDataChannels(TQRTMLoadConfig config)
{
    m_delegate = config.eventDelegate;
    m_journal->events << QStringLiteral("rtm init");
}

void RecordingRTM::leaveDataChannels()
{
    m_journal->events << QStringLiteral("rtm leave");
    m_journal->rtmHandlersAtLeave.push_back(m_delegate ? m_delegate->size() : -1);
}

void RecordingRTM::sendDataMessage(std::string messageBody, char *rawData, int rawLength, bool thruMainChannel,
                                   long targetUserID)
{
    ++m_journal->channelCount;
    // The size has to be read before the body is moved into the journal.
    m_journal->channelBytes += (long long)messageBody.size();
    if (!m_journal->countOnly) {
        QByteArray raw = rawData ? QByteArray(rawData, rawLength) : QByteArray();
        m_journal->channel.push_back({currentTimeMillis(), std::move(messageBody), raw, thruMainChannel, targetUserID});
    }
    // Freed in count-only runs too. The buffer must come from new[], or be null.
    delete[] rawData;
}

void RecordingRTM::sendDataMessage(std::string messageBody, bool thruMainChannel, long targetUserID)
{
    sendDataMessage(std::move(messageBody), nullptr, 0, thruMainChannel, targetUserID);
}

TQRTCCommon *RecordingEngineFactory::createRTC(Kind kind)
{
    m_journal->rtcKinds.push_back(kind);
    return new RecordingRTC(m_journal);
}

TQRTMCommon *RecordingEngineFactory::createRTM(Kind kind)
{
    m_journal->rtmKinds.push_back(kind);
    return new RecordingRTM(m_journal);
}

void CountingRealTimeDelegate::actionMessageFromStudent(TQActionsFromNet *actions)
{
    delete actions;
}

void CountingRealTimeDelegate::durationActionsFromStudent(TQActionsFromNet *actions)
{
    delete actions;
}
