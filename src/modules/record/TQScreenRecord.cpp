#include "modules/record/TQScreenRecord.h"
#include "modules/record/VideoRecordTopic.h"

#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/record/TQVideoMuxer.h"
#include "modules/record/TQVideoWriter.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

extern "C" {
#include <libavcodec/packet.h>
}

namespace {

// After a stop, a queue counts as drained when this many looks in a row,
// a millisecond apart, found nothing (a producer may hold its lock).
constexpr int kDrainIdleLooks = 3;
// After a stop, the segment before is waited for this many such looks.
constexpr int kMaxHeldLooks = 10000;
// Sound behind its blocks' arrival times is made up only once it has
// stayed behind this long (or at the end): an engine thread that was late
// and catches up with blocks it held up, even slowly on a loaded machine,
// has lost nothing.
constexpr qint64 kLagPersistMs = 1000;
// A stall longer than this many slots shows the last picture only this
// long; the rest is a jump in time (a player holds the picture).
constexpr qint64 kMaxRepeats = 600;
// A stamp this far before the start is not on the segment's clock.
constexpr qint64 kClockSlackMicros = 1000000;
// Sound this far behind its blocks' arrival times is made up with silence;
// less is the jitter of the engine's thread.
constexpr qint64 kMaxAudioLagMs = 100;
// At most this much silence at once (an engine clock that jumped).
constexpr qint64 kMaxSilenceSecs = 10;
// At the stop no late block can make up for sound still missing: more than
// this is silence.
constexpr qint64 kMaxEndLagMs = 20;
// The format assumed until the engine has been heard.
constexpr int kDefaultChannels = 2;
constexpr int kDefaultSampleRate = 48000;

} // namespace

// Between a segment that ends at a cut and the one that continues it: the
// first one takes from the queues what was captured before the cut, then
// leaves them, with the first picture and sound block captured after it,
// to the second, which takes nothing from a queue until then.
struct TQSegmentBaton
{
    std::mutex mutex;
    bool videoDone = false;
    bool audioDone = false;
    TQFrameData video;
    TQFrameData audio;
    ~TQSegmentBaton()
    {
        video.drop();
        audio.drop();
    }
};

namespace {

std::mutex &openFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<QString> &openFiles()
{
    static QSet<QString> files;
    return files;
}

void noteOpen(const QString &path, bool open)
{
    std::lock_guard<std::mutex> lock(openFilesMutex());
    if (open)
        openFiles().insert(QFileInfo(path).absoluteFilePath());
    else
        openFiles().remove(QFileInfo(path).absoluteFilePath());
}

} // namespace

TQScreenRecord::TQScreenRecord()
    : m_pWriter(std::make_unique<TQVideoWriter>())
{
    // Raised by the segment's thread once it has closed the file.
    connect(this, &TQScreenRecord::segmentEnded, this, &TQScreenRecord::onMuxEnd, Qt::QueuedConnection);
}

TQScreenRecord::~TQScreenRecord()
{
    finishNow();
}

bool TQScreenRecord::finishNow()
{
    if (!mRunning)
        return mFileComplete;
    // The thread's loop ends, the muxer writes what it was given, then the
    // thread closes the file.
    if (!mStop)
        mStopMicros = currentTimeMicros();
    endIntake(true);
    mEnd.wait();
    wait();
    if (m_pMuxer)
        disconnect(m_pMuxer.get(), nullptr, this, nullptr);
    const bool complete = settleEnd();
    detachSources();
    return complete;
}

bool TQScreenRecord::isWritingFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(openFilesMutex());
    return openFiles().contains(QFileInfo(path).absoluteFilePath());
}

void TQScreenRecord::setCaptureSource(TQCaptureVideoMainThread *source)
{
    std::lock_guard<std::mutex> lock(mSourceMutex);
    m_pBoardSource = source;
}

void TQScreenRecord::setAudioSource(TQCaptureAudioAgoraThread *source)
{
    std::lock_guard<std::mutex> lock(mSourceMutex);
    m_pAudioSource = source;
}

void TQScreenRecord::detachSources()
{
    std::lock_guard<std::mutex> lock(mSourceMutex);
    m_pBoardSource = nullptr;
    m_pAudioSource = nullptr;
}

bool TQScreenRecord::startRecord(const QString &fileName, bool toStream, qint64 startMicros)
{
    return beginRecord(fileName, toStream, startMicros, false);
}

bool TQScreenRecord::continueRecord(const QString &fileName, qint64 startMicros, std::shared_ptr<TQSegmentBaton> baton)
{
    if (mRunning)
        return beginRecord(fileName, false, startMicros, true);
    mBatonIn = std::move(baton);
    const bool started = beginRecord(fileName, false, startMicros, true);
    if (!started)
        mBatonIn.reset();
    return started;
}

bool TQScreenRecord::beginRecord(const QString &fileName, bool toStream, qint64 startMicros, bool continuing)
{
    if (fileName.isEmpty())
        return false;
    if (mRunning) {
        CLog::printf("%s:TQScreenRecord::startRecord() still recording %s", VideoRecord::kTopic, mFileName.toUtf8().constData());
        return false;
    }
    std::lock_guard<std::mutex> startLock(mStartMutex);
    // The GUI thread alone changes the sources, so they can be read here
    // without their lock.
    TQCaptureVideoMainThread *board = m_pBoardSource;
    TQCaptureAudioAgoraThread *audio = m_pAudioSource;
    // With an engine the file has a sound track from the start, whether the
    // engine has been heard yet or not: a track added only at the first
    // block cannot go into a file whose header is written. The engine's
    // format is known once it has delivered audio; until then the usual one
    // is assumed, and the first block tells.
    mHasAudio = audio != nullptr;
    // An engine not heard yet may start long after the picture; a continuing
    // segment's sound goes on where the one before left it.
    mLeadIn = audio && !continuing && !audio->hasAudioFrames();
    const int channels = audio && audio->audioChannels() > 0 ? audio->audioChannels() : kDefaultChannels;
    const int sampleRate = audio && audio->audioSampleRate() > 0 ? audio->audioSampleRate() : kDefaultSampleRate;
    mSampleRate = sampleRate;
    mAudioOriginMs = audio ? audio->stampOriginMs() : 0;

    // A finished run's muxer has ended its thread.
    m_pMuxer = std::make_unique<TQVideoMuxer>(m_pWriter.get());
    connect(m_pMuxer.get(), &TQVideoMuxer::onWriteFailed, this, &TQScreenRecord::onMuxWriteFailed);
    m_pMuxer->setHasAudio(mHasAudio);

    const int inWidth = board ? board->captureWidth() : mOutWidth;
    const int inHeight = board ? board->captureHeight() : mOutHeight;
    mPictureBytes = inWidth * inHeight * 4;
    mSampleBytes = channels * 2;
    if (board)
        board->setCaptureFrameRate(mFrameRate);
    m_pWriter->setFlv(toStream);
    m_pWriter->setVideoParams(inWidth, inHeight, mOutWidth, mOutHeight, mFrameRate);
    if (mHasAudio)
        m_pWriter->setAudioInput(channels, sampleRate);

    if (!continuing) {
        // Whatever waits in the queues is older than this start (left behind
        // by an earlier recording after its stop); it does not belong in
        // this file. Continuing, it is what the segment before left for this
        // one.
        if (board)
            board->releaseFrames();
        if (audio)
            audio->releaseFrames();
        if (board)
            board->startCapture();
    }
    if (mHasAudio)
        audio->startCapture();
    mFileName = fileName;
    // A fresh start opens the file here, so that a failure is told at once.
    // A continuing segment opens it on its own thread: opening the encoders
    // takes long on a loaded machine, and the class goes on meanwhile; what
    // is captured waits in the queues, which the segment before still takes
    // its share of anyway.
    mOpenOnThread = continuing;
    mOpenFailed = false;
    if (!continuing && !openFile()) {
        if (board)
            board->stopCapture();
        if (audio)
            audio->stopCapture();
        m_pMuxer.reset();
        return false;
    }

    mVideoHeld = mBatonIn != nullptr;
    mAudioHeld = mBatonIn != nullptr && mHasAudio;
    mFileComplete = false;
    mFrameCount = 0;
    mRepeated = 0;
    mStartMicros = startMicros >= 0 ? startMicros : currentTimeMicros();
    mStopMicros = 0;
    mCutMicros = 0;
    mNextVideo.drop();
    mNextAudio.drop();
    mAudioFormatKnown = false;
    mAudioHeard = false;
    mAudioOnClock = false;
    mLastSlot = -1;
    mLastOnClock = false;
    mBatonOut.reset();
    mDropped = 0;
    mAudioBaseMs = -1;
    mAudioSamples = 0;
    mBlockSamples = 0;
    mLagSinceMs = -1;
    mLeastLag = 0;
    mSilence = 0;
    mStop = false;
    mRunning = true;
    noteOpen(fileName, true);
    mEnd.reset();
    start(QThread::InheritPriority);
    m_pMuxer->startMux();
    CLog::log(QStringLiteral("%1 file name=%2").arg(QLatin1String(VideoRecord::kTopic), fileName),
              QStringLiteral("TQScreenRecord::startRecord "));
    return true;
}

bool TQScreenRecord::openFile()
{
    bool ready = m_pWriter->init(mFileName) && m_pWriter->addVideoStream();
    if (ready && mHasAudio && !m_pWriter->addAudioStream()) {
        // Recorded without sound rather than not at all.
        CLog::printf("%s:TQScreenRecord::startRecord() no audio stream, recording video only", VideoRecord::kTopic);
        mHasAudio = false;
        mAudioHeld = false;
        m_pMuxer->setHasAudio(false);
        std::lock_guard<std::mutex> lock(mSourceMutex);
        if (m_pAudioSource)
            m_pAudioSource->stopCapture();
    }
    ready = ready && m_pWriter->writeHead();
    if (ready)
        return true;
    CLog::printf("%s:TQScreenRecord::startRecord() cannot start %s", VideoRecord::kTopic, mFileName.toUtf8().constData());
    m_pWriter->close();
    const QFileInfo info(mFileName);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(mFileName);
    return false;
}

void TQScreenRecord::stopRecord(qint64 stopMicros)
{
    CLog::printf("%s:TQScreenRecord::stopRecord()", VideoRecord::kTopic);
    if (mRunning && !mStop)
        mStopMicros = stopMicros >= 0 ? stopMicros : currentTimeMicros();
    endIntake(true);
}

std::shared_ptr<TQSegmentBaton> TQScreenRecord::handOver(qint64 cutMicros)
{
    CLog::printf("%s:TQScreenRecord::handOver()", VideoRecord::kTopic);
    auto baton = std::make_shared<TQSegmentBaton>();
    if (!mRunning || mStop) {
        // Nothing of the queues is this segment's any more.
        baton->videoDone = true;
        baton->audioDone = true;
        mCutMicros = cutMicros >= 0 ? cutMicros : currentTimeMicros();
        return baton;
    }
    {
        // Under the lock the segment's thread takes from the queues with: a
        // picture it took before was captured before now, and one it takes
        // from now on is held against the cut.
        std::lock_guard<std::mutex> lock(mSourceMutex);
        const qint64 cut = cutMicros >= 0 ? cutMicros : currentTimeMicros();
        mStopMicros = cut;
        // Read by the segment's thread once it sees the stop.
        mBatonOut = baton;
        mCutMicros = cut;
        if (mOpenFailed)
            passBatonOn();
    }
    endIntake(false);
    return baton;
}

void TQScreenRecord::endIntake(bool stopSources)
{
    if (stopSources) {
        std::lock_guard<std::mutex> lock(mSourceMutex);
        if (m_pBoardSource)
            m_pBoardSource->stopCapture();
        if (m_pAudioSource)
            m_pAudioSource->stopCapture();
    }
    mStop = true;
}

void TQScreenRecord::run()
{
    CLog::printf("%s:TQScreenRecord::run() in", VideoRecord::kTopic);
    if (mOpenOnThread && !openFile()) {
        // Nothing was taken from the queues: what is left there, and what
        // the segment before leaves, is nobody's now.
        mBatonIn.reset();
        {
            // A segment that was to continue this one takes over at once.
            std::lock_guard<std::mutex> lock(mSourceMutex);
            mOpenFailed = true;
            passBatonOn();
        }
        m_pMuxer->stopMux();
        m_pMuxer->waitForEnd();
        emit segmentEnded();
        mEnd.mark();
        return;
    }
    while (!mStop) {
        if (!encodeQueued())
            msleep(10);
    }
    if (mBatonOut) {
        drainShare();
    } else {
        // The tail: what was queued before the stop (once the segment before
        // has left the queues), then what the encoders hold.
        int heldLooks = 0;
        for (int idle = 0; idle < kDrainIdleLooks;) {
            if (encodeQueued()) {
                idle = 0;
            } else {
                // The segment before ends its share within moments; a thread
                // that never does is not waited for.
                if ((!mVideoHeld && !mAudioHeld) || ++heldLooks > kMaxHeldLooks)
                    ++idle;
                msleep(1);
            }
        }
    }
    mBatonIn.reset();
    mNextVideo.drop();
    mNextAudio.drop();
    if (!mHeldPicture.isEmpty()) {
        placePicture(mHeldPicture);
        mHeldPicture.clear();
    }
    // The picture lasts until the stop (to the nearest slot), as the sound
    // does.
    const qint64 stopMicros = mStopMicros;
    if (mLastOnClock && stopMicros > mStartMicros && mFrameRate > 0)
        repeatUpTo(((stopMicros - mStartMicros) * mFrameRate + 500000) / 1000000);
    m_pWriter->flushVideo();
    pushVideoPackets();
    if (mHasAudio) {
        // Sound still behind at the end was lost: no block can make up for
        // it any more.
        if (mLagSinceMs >= 0 && !mAudioOnClock)
            fillSilence(qMin<qint64>(mLeastLag, mSampleRate * kMaxSilenceSecs));
        fillSoundUpTo(stopMicros);
        m_pWriter->flushAudio();
        pushAudioPackets();
    }
    m_pMuxer->stopMux();
    // The file is closed here rather than on the GUI thread: flushing and
    // freeing the encoders takes long on a loaded machine.
    m_pMuxer->waitForEnd();
    mClosedComplete = closeFile();
    CLog::printf("%s:TQScreenRecord::run() out frameCount=%d", VideoRecord::kTopic, mFrameCount.load());
    emit segmentEnded();
    mEnd.mark();
}

bool TQScreenRecord::encodeQueued()
{
    bool took = encodePicture(takeBoardFrame());
    if (mHasAudio)
        took = encodeSound(takeAudioBlock()) || took;
    return took;
}

bool TQScreenRecord::onSegmentClock(qint64 stampMicros) const
{
    return stampMicros >= mStartMicros - kClockSlackMicros;
}

TQFrameData TQScreenRecord::keepPastCut(TQFrameData taken, bool audio, TQFrameData &next)
{
    const qint64 cut = mCutMicros;
    if (cut <= 0 || taken.isEmpty())
        return taken;
    const qint64 stamp = audio ? audioClockMs(taken) * 1000 : taken.timestamp;
    if (!onSegmentClock(stamp) || stamp < cut)
        return taken;
    // A block stamped past the cut may still hold sound played before it:
    // an engine thread that was held up delivers what it owes at once.
    if (audio && stamp < cut + kLagPersistMs * 1000 && soundBehind(cut, taken.size / qMax(1, mSampleBytes)))
        return taken;
    next = taken;
    return TQFrameData();
}

TQFrameData TQScreenRecord::takeBoardFrame()
{
    // The next segment's first picture has come: nothing more is this one's.
    if (!mNextVideo.isEmpty())
        return TQFrameData();
    if (mVideoHeld) {
        std::lock_guard<std::mutex> lock(mBatonIn->mutex);
        if (!mBatonIn->videoDone)
            return TQFrameData();
        mVideoHeld = false;
        const TQFrameData carried = mBatonIn->video;
        mBatonIn->video.clear();
        if (!carried.isEmpty())
            return keepPastCut(carried, false, mNextVideo);
    }
    std::lock_guard<std::mutex> lock(mSourceMutex);
    return keepPastCut(m_pBoardSource ? m_pBoardSource->popFrame() : TQFrameData(), false, mNextVideo);
}

TQFrameData TQScreenRecord::takeAudioBlock()
{
    if (!mNextAudio.isEmpty())
        return TQFrameData();
    if (mAudioHeld) {
        std::lock_guard<std::mutex> lock(mBatonIn->mutex);
        if (!mBatonIn->audioDone)
            return TQFrameData();
        mAudioHeld = false;
        const TQFrameData carried = mBatonIn->audio;
        mBatonIn->audio.clear();
        if (!carried.isEmpty())
            return keepPastCut(carried, true, mNextAudio);
    }
    std::lock_guard<std::mutex> lock(mSourceMutex);
    if (!m_pAudioSource)
        return TQFrameData();
    TQFrameData block = m_pAudioSource->popFrame();
    // An engine sets its stamps' origin when it queues its first block.
    if (!block.isEmpty() && !mAudioHeard)
        mAudioOriginMs = m_pAudioSource->stampOriginMs();
    return keepPastCut(block, true, mNextAudio);
}

qint64 TQScreenRecord::audioClockMs(const TQFrameData &block) const
{
    return mAudioOriginMs + block.timestamp;
}

bool TQScreenRecord::soundBehind(qint64 cutMicros, qint64 samples) const
{
    if (!mAudioHeard || !mAudioOnClock || mAudioBaseMs < 0 || mSampleRate <= 0 || samples <= 0)
        return false;
    // The base plus the sound written is when the next block is due (blocks
    // arrive when their last sample was played): the sound so far ends one
    // block earlier.
    const qint64 endMs = mAudioOriginMs + mAudioBaseMs + (mAudioSamples - mBlockSamples) * 1000 / mSampleRate;
    return (endMs + samples * 500 / mSampleRate) * 1000 < cutMicros;
}

void TQScreenRecord::drainShare()
{
    // What was captured before the cut is this segment's; the queues were
    // caught up once they are found empty after the cut (what comes later
    // is captured later), or at the first thing captured after it.
    bool videoDone = false;
    bool audioDone = !mHasAudio;
    int videoIdle = 0;
    int audioIdle = 0;
    // Stamps that are no times cannot say what came after the cut: of those,
    // this segment takes no more than were queued at the cut (an encoder
    // slower than the capture would otherwise never find a queue empty and
    // leave nothing to the next segment).
    int videoUntimed = 0;
    int audioUntimed = 0;
    {
        std::lock_guard<std::mutex> lock(mSourceMutex);
        videoUntimed = m_pBoardSource ? m_pBoardSource->queuedFrameCount() : 0;
        audioUntimed = m_pAudioSource ? m_pAudioSource->queuedFrameCount() : 0;
    }
    while (!videoDone || !audioDone) {
        bool took = false;
        if (!videoDone) {
            // A picture past the cut is kept aside by the take.
            TQFrameData frame = takeBoardFrame();
            if (!mNextVideo.isEmpty()) {
                videoDone = true;
            } else if (frame.isEmpty()) {
                videoDone = !mVideoHeld && ++videoIdle >= kDrainIdleLooks;
            } else if (!onSegmentClock(frame.timestamp) && !mVideoHeld && videoUntimed-- <= 0) {
                mNextVideo = frame;
                videoDone = true;
            } else {
                videoIdle = 0;
                took = encodePicture(frame);
            }
            if (videoDone) {
                std::lock_guard<std::mutex> lock(mBatonOut->mutex);
                mBatonOut->video = mNextVideo;
                mNextVideo.clear();
                mBatonOut->videoDone = true;
            }
        }
        if (!audioDone) {
            TQFrameData block = takeAudioBlock();
            if (!mNextAudio.isEmpty()) {
                audioDone = true;
            } else if (block.isEmpty()) {
                // While the sound is behind the cut, the engine may still
                // deliver what it owes for the time before it; once the lag
                // has lasted as long as a loss, it is made up with silence.
                const qint64 cut = mCutMicros;
                const bool owed = soundBehind(cut, mBlockSamples) && currentTimeMicros() < cut + kLagPersistMs * 1000;
                audioDone = !mAudioHeld && ++audioIdle >= kDrainIdleLooks && !owed;
            } else if (!onSegmentClock(audioClockMs(block) * 1000) && !mAudioHeld && audioUntimed-- <= 0) {
                mNextAudio = block;
                audioDone = true;
            } else {
                audioIdle = 0;
                took = encodeSound(block) || took;
            }
            if (audioDone) {
                std::lock_guard<std::mutex> lock(mBatonOut->mutex);
                mBatonOut->audio = mNextAudio;
                mNextAudio.clear();
                mBatonOut->audioDone = true;
            }
        }
        if (!took)
            msleep(1);
    }
    if (!mHasAudio) {
        std::lock_guard<std::mutex> lock(mBatonOut->mutex);
        mBatonOut->audioDone = true;
    }
    mBatonOut.reset();
}

bool TQScreenRecord::encodePicture(TQFrameData frame)
{
    if (frame.isEmpty())
        return false;
    if (frame.size < mPictureBytes) {
        CLog::printf("%s:TQScreenRecord::run() dropped a picture of %d bytes, %d expected", VideoRecord::kTopic, frame.size,
                     mPictureBytes);
        frame.drop();
        return true;
    }
    ++mFrameCount;
    // Each picture is placed when the next one comes (or at the end): a cut
    // that comes meanwhile still limits its slot. A picture for the slot of
    // the one held is left out, and the held one waits on: placed now, it
    // could take a slot that a cut coming right after turns out to be past
    // (a board catching up delivers pictures back to back).
    if (!mHeldPicture.isEmpty() && mLastSlot >= 0 && mFrameRate > 0 && onSegmentClock(frame.timestamp)
        && onSegmentClock(mHeldPicture.timestamp) && nearestSlot(frame.timestamp) <= nearestSlot(mHeldPicture.timestamp)) {
        ++mDropped;
        frame.drop();
        return true;
    }
    const TQFrameData previous = mHeldPicture;
    mHeldPicture = frame;
    if (!previous.isEmpty())
        placePicture(previous);
    return true;
}

qint64 TQScreenRecord::nearestSlot(qint64 stampMicros) const
{
    return (qMax<qint64>(0, stampMicros - mStartMicros) * mFrameRate + 500000) / 1000000;
}

void TQScreenRecord::placePicture(TQFrameData frame)
{
    // The slot of its capture time; the first picture opens the file.
    const bool onClock = mFrameRate > 0 && frame.timestamp >= mStartMicros - kClockSlackMicros;
    qint64 slot = mLastSlot + 1;
    if (onClock && mLastSlot >= 0) {
        qint64 nearest = nearestSlot(frame.timestamp);
        // The file ends at the slot nearest to the cut or stop: a picture
        // captured just before it never takes a slot past that end.
        const qint64 cut = mCutMicros;
        const qint64 end = cut > 0 ? cut : mStop ? qint64(mStopMicros) : 0;
        if (end > mStartMicros)
            nearest = qMin(nearest, ((end - mStartMicros) * mFrameRate + 500000) / 1000000 - 1);
        if (nearest <= mLastSlot) {
            // Its slot is taken: a later slot would show it late from now on.
            ++mDropped;
            frame.drop();
            return;
        }
        if (nearest > slot) {
            repeatUpTo(nearest);
            slot = nearest;
        }
    }
    m_pWriter->encodeVideoAt(reinterpret_cast<const uint8_t *>(frame.data), slot);
    mLastSlot = slot;
    mLastOnClock = onClock;
    frame.drop();
    pushVideoPackets();
}

void TQScreenRecord::repeatUpTo(qint64 slot)
{
    if (mLastSlot < 0)
        return;
    const qint64 last = qMin(slot, mLastSlot + 1 + kMaxRepeats);
    for (qint64 next = mLastSlot + 1; next < last; ++next) {
        m_pWriter->repeatVideoAt(next);
        mLastSlot = next;
        ++mRepeated;
        pushVideoPackets();
    }
}

bool TQScreenRecord::encodeSound(TQFrameData block)
{
    if (block.isEmpty())
        return false;
    if (!mAudioHeard && !learnAudio(block)) {
        CLog::printf("%s:TQScreenRecord::run() dropped a PCM block of an engine whose format is not known yet",
                     VideoRecord::kTopic);
        block.drop();
        return true;
    }
    // A block of another format than the engine announced at the start would
    // be read wrongly: it is dropped.
    if (mSampleBytes <= 0 || block.size <= 0 || block.size % mSampleBytes != 0) {
        CLog::printf("%s:TQScreenRecord::run() dropped a PCM block of %d bytes", VideoRecord::kTopic, block.size);
        block.drop();
        return true;
    }
    // Sound lost before the queue (a block the engine could not queue, an
    // engine thread that fell behind) is made up with silence once it adds
    // up, so the sound keeps pace with the clock as the picture does. The
    // block's stamp is its arrival in milliseconds on the engine's clock.
    const int samples = block.size / mSampleBytes;
    if (mAudioBaseMs < 0)
        mAudioBaseMs = block.timestamp - mAudioSamples * 1000 / mSampleRate;
    const qint64 missing = (block.timestamp - mAudioBaseMs) * mSampleRate / 1000 - mAudioSamples;
    if (missing > mSampleRate * kMaxAudioLagMs / 1000) {
        if (mLagSinceMs < 0) {
            mLagSinceMs = block.timestamp;
            mLeastLag = missing;
        }
        mLeastLag = qMin(mLeastLag, missing);
        if (block.timestamp - mLagSinceMs >= kLagPersistMs) {
            fillSilence(qMin<qint64>(mLeastLag, mSampleRate * kMaxSilenceSecs));
            mLagSinceMs = -1;
        }
    } else {
        mLagSinceMs = -1;
    }
    m_pWriter->encodeAudioSamples(reinterpret_cast<const uint8_t *>(block.data), samples);
    mAudioSamples += samples;
    mBlockSamples = samples;
    block.drop();
    pushAudioPackets();
    return true;
}

bool TQScreenRecord::learnAudio(const TQFrameData &block)
{
    if (!mAudioFormatKnown) {
        int channels = 0;
        int sampleRate = 0;
        {
            std::lock_guard<std::mutex> lock(mSourceMutex);
            if (m_pAudioSource) {
                channels = m_pAudioSource->audioChannels();
                sampleRate = m_pAudioSource->audioSampleRate();
            }
        }
        if (channels <= 0 || sampleRate <= 0)
            return false;
        if (channels * 2 != mSampleBytes || sampleRate != mSampleRate) {
            if (!m_pWriter->changeAudioInput(channels, sampleRate))
                return false;
            // Silence already written counts in the new rate.
            mAudioSamples = mAudioSamples * sampleRate / mSampleRate;
            mSilence = mSilence * sampleRate / mSampleRate;
            mSampleBytes = channels * 2;
            mSampleRate = sampleRate;
        }
        mAudioFormatKnown = true;
    }
    mAudioHeard = true;
    const qint64 startMs = mStartMicros / 1000;
    mAudioOnClock = audioClockMs(block) >= startMs - kClockSlackMicros / 1000;
    if (mAudioOnClock && block.size > 0 && mSampleBytes > 0) {
        // The block arrived when its last sample was played: the sound began
        // one block earlier, and the segment's sound at its start.
        const qint64 blockMs = qint64(block.size / mSampleBytes) * 1000 / mSampleRate;
        const qint64 lead = (audioClockMs(block) - blockMs - startMs) * mSampleRate / 1000 - mAudioSamples;
        if (mLeadIn) {
            // Never heard before: the wait for it is silence.
            if (lead > mSampleRate * kMaxAudioLagMs / 1000)
                fillSilence(qMin<qint64>(lead, mSampleRate * kMaxSilenceSecs));
        } else {
            // Heard before: a late first block may be followed by the ones it
            // held up, so what is missing is made up as any lag is.
            mAudioBaseMs = startMs + blockMs - mAudioOriginMs;
        }
    }
    return true;
}

void TQScreenRecord::fillSoundUpTo(qint64 stopMicros)
{
    // Only where the sound's time is the segment's: an engine heard on its
    // clock, or never heard at all.
    if (mSampleBytes <= 0 || stopMicros <= mStartMicros || (mAudioHeard && !mAudioOnClock))
        return;
    const qint64 baseMs = mAudioHeard ? mAudioOriginMs + mAudioBaseMs : mStartMicros / 1000;
    const qint64 missing = (stopMicros / 1000 - baseMs) * mSampleRate / 1000 - mAudioSamples;
    // No more than the segment is long.
    const qint64 most = (stopMicros - mStartMicros) / 1000 * mSampleRate / 1000;
    if (missing > mSampleRate * kMaxEndLagMs / 1000)
        fillSilence(qMin(missing, most));
}

void TQScreenRecord::fillSilence(qint64 samples)
{
    mSilence += samples;
    const QByteArray chunk(int(mSampleRate / 10) * mSampleBytes, '\0');
    while (samples > 0) {
        const int count = int(qMin<qint64>(samples, mSampleRate / 10));
        m_pWriter->encodeAudioSamples(reinterpret_cast<const uint8_t *>(chunk.constData()), count);
        pushAudioPackets();
        samples -= count;
        mAudioSamples += count;
    }
}

void TQScreenRecord::pushVideoPackets()
{
    while (AVPacket *packet = m_pWriter->receiveVideoPacket())
        m_pMuxer->pushVideoPacket(packet);
}

void TQScreenRecord::pushAudioPackets()
{
    while (AVPacket *packet = m_pWriter->receiveAudioPacket())
        m_pMuxer->pushAudioPacket(packet);
}

void TQScreenRecord::onMuxWriteFailed()
{
    if (!mRunning)
        return;
    CLog::printf("%s:TQScreenRecord::onMuxWriteFailed() %s", VideoRecord::kTopic, mFileName.toUtf8().constData());
    emit onRecordError(this);
}

void TQScreenRecord::onMuxEnd()
{
    if (!mRunning || !m_pMuxer)
        return;
    CLog::printf("%s:TQScreenRecord::onMuxEnd()", VideoRecord::kTopic);
    disconnect(m_pMuxer.get(), nullptr, this, nullptr);
    // The thread is past its last use of the writer, which it closed.
    mEnd.wait();
    wait();
    const bool opened = !mOpenFailed;
    settleEnd();
    detachSources();
    if (opened)
        emit onRecordFinish(this, mFileName);
    else
        emit onStartFailed(this);
}

void TQScreenRecord::passBatonOn()
{
    if (!mBatonOut)
        return;
    std::lock_guard<std::mutex> lock(mBatonOut->mutex);
    mBatonOut->videoDone = true;
    mBatonOut->audioDone = true;
}

bool TQScreenRecord::closeFile()
{
    const bool written = m_pWriter->writeEnd();
    const bool complete = written && !(m_pMuxer && m_pMuxer->writeFailed());
    m_pWriter->close();
    if (!complete)
        CLog::printf("%s:TQScreenRecord::finishFile() %s is incomplete", VideoRecord::kTopic, mFileName.toUtf8().constData());
    return complete;
}

bool TQScreenRecord::settleEnd()
{
    if (mOpenFailed && mCutMicros == 0) {
        // As a fresh start that fails: the capture it started stops (unless
        // a segment continued this one and takes from it now).
        std::lock_guard<std::mutex> lock(mSourceMutex);
        if (m_pBoardSource)
            m_pBoardSource->stopCapture();
        if (m_pAudioSource)
            m_pAudioSource->stopCapture();
    }
    mFileComplete = !mOpenFailed && mClosedComplete;
    mRunning = false;
    noteOpen(mFileName, false);
    return mFileComplete;
}
