#include "modules/record/TQScreenRecord.h"
#include "modules/record/VideoRecordTopic.h"

#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/record/TQVideoMuxer.h"
#include "modules/record/TQVideoWriter.h"
#include "utils/CLog.h"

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
}

TQScreenRecord::~TQScreenRecord()
{
    if (!mRunning)
        return;
    // The thread's loop ends, then the muxer writes what it was given.
    endIntake();
    mEnd.wait();
    wait();
    if (m_pMuxer) {
        m_pMuxer->stopMux();
        m_pMuxer->waitForEnd();
        disconnect(m_pMuxer.get(), nullptr, this, nullptr);
    }
    finishFile();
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

bool TQScreenRecord::startRecord(const QString &fileName, bool toStream)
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
    // The engine's format is known once it has delivered audio.
    const int channels = audio ? audio->audioChannels() : 0;
    mHasAudio = audio && audio->hasAudioFrames() && channels > 0;
    const int sampleRate = audio && audio->audioSampleRate() > 0 ? audio->audioSampleRate() : 48000;

    // A finished run's muxer has ended its thread.
    m_pMuxer = std::make_unique<TQVideoMuxer>(m_pWriter.get());
    connect(m_pMuxer.get(), &TQVideoMuxer::onMuxEnd, this, &TQScreenRecord::onMuxEnd);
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

    bool ready = m_pWriter->init(fileName);
    // Whatever waits in the queues is older than this start (left behind by
    // an earlier recording after its stop); it does not belong in this file.
    if (board)
        board->releaseFrames();
    if (audio)
        audio->releaseFrames();
    if (board)
        board->startCapture();
    if (mHasAudio)
        audio->startCapture();
    ready = ready && m_pWriter->addVideoStream();
    if (ready && mHasAudio && !m_pWriter->addAudioStream()) {
        // Recorded without sound rather than not at all.
        CLog::printf("%s:TQScreenRecord::startRecord() no audio stream, recording video only", VideoRecord::kTopic);
        mHasAudio = false;
        m_pMuxer->setHasAudio(false);
        if (audio)
            audio->stopCapture();
    }
    ready = ready && m_pWriter->writeHead();
    if (!ready) {
        CLog::printf("%s:TQScreenRecord::startRecord() cannot start %s", VideoRecord::kTopic, fileName.toUtf8().constData());
        if (board)
            board->stopCapture();
        if (audio)
            audio->stopCapture();
        m_pWriter->close();
        m_pMuxer.reset();
        const QFileInfo info(fileName);
        if (info.isFile() && !info.isSymLink())
            QFile::remove(fileName);
        return false;
    }

    mFileName = fileName;
    mFileComplete = false;
    mFrameCount = 0;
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

void TQScreenRecord::stopRecord()
{
    CLog::printf("%s:TQScreenRecord::stopRecord()", VideoRecord::kTopic);
    endIntake();
}

void TQScreenRecord::endIntake()
{
    {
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
    while (!mStop) {
        if (!encodeQueued())
            msleep(10);
    }
    // The tail: what was queued before the stop, then what the encoders hold.
    for (int idle = 0; idle < kDrainIdleLooks;) {
        if (encodeQueued()) {
            idle = 0;
        } else {
            ++idle;
            msleep(1);
        }
    }
    m_pWriter->flushVideo();
    pushVideoPackets();
    if (mHasAudio) {
        m_pWriter->flushAudio();
        pushAudioPackets();
    }
    m_pMuxer->stopMux();
    CLog::printf("%s:TQScreenRecord::run() out frameCount=%d", VideoRecord::kTopic, mFrameCount.load());
    mEnd.mark();
}

bool TQScreenRecord::encodeQueued()
{
    bool took = encodeBoardFrame();
    if (mHasAudio)
        took = encodeAudioBlock() || took;
    return took;
}

bool TQScreenRecord::encodeBoardFrame()
{
    TQFrameData frame;
    {
        std::lock_guard<std::mutex> lock(mSourceMutex);
        if (m_pBoardSource)
            frame = m_pBoardSource->popFrame();
    }
    if (frame.isEmpty())
        return false;
    if (frame.size < mPictureBytes) {
        CLog::printf("%s:TQScreenRecord::run() dropped a picture of %d bytes, %d expected", VideoRecord::kTopic, frame.size,
                     mPictureBytes);
        frame.drop();
        return true;
    }
    ++mFrameCount;
    m_pWriter->encodeVideo(reinterpret_cast<const uint8_t *>(frame.data));
    frame.drop();
    pushVideoPackets();
    return true;
}

bool TQScreenRecord::encodeAudioBlock()
{
    TQFrameData block;
    {
        std::lock_guard<std::mutex> lock(mSourceMutex);
        if (m_pAudioSource)
            block = m_pAudioSource->popFrame();
    }
    if (block.isEmpty())
        return false;
    // A block of another format than the engine announced at the start would
    // be read wrongly: it is dropped.
    if (mSampleBytes <= 0 || block.size <= 0 || block.size % mSampleBytes != 0) {
        CLog::printf("%s:TQScreenRecord::run() dropped a PCM block of %d bytes", VideoRecord::kTopic, block.size);
        block.drop();
        return true;
    }
    m_pWriter->encodeAudioSamples(reinterpret_cast<const uint8_t *>(block.data), block.size / mSampleBytes);
    block.drop();
    pushAudioPackets();
    return true;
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
    // Both threads are past their last use of the writer.
    mEnd.wait();
    wait();
    m_pMuxer->waitForEnd();
    finishFile();
    detachSources();
    emit onRecordFinish(this, mFileName);
}

bool TQScreenRecord::finishFile()
{
    const bool written = m_pWriter->writeEnd();
    const bool complete = written && !(m_pMuxer && m_pMuxer->writeFailed());
    m_pWriter->close();
    if (!complete)
        CLog::printf("%s:TQScreenRecord::finishFile() %s is incomplete", VideoRecord::kTopic, mFileName.toUtf8().constData());
    mFileComplete = complete;
    mRunning = false;
    noteOpen(mFileName, false);
    return complete;
}
