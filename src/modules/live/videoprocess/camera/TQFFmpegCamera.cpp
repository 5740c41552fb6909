/*
 * Reads a camera through FFmpeg and turns its packets into RGB pictures of the target size. The
 * setters store the input's format and device name under one mutex, and each run of capture()
 * copies them once at its start, so a change takes effect with the next run. The loop then reads a
 * packet, drops it or decodes it by the clock, scales the picture, lets cutPicture() take the
 * centre and delivers the frame. A run ends either because capturing was stopped or through
 * endWithFailure(), and what it opened is freed when its local resources go out of scope.
 */
#include "modules/live/videoprocess/camera/TQFFmpegCamera.h"

#include "modules/live/videoprocess/TQFFmpegInit.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QElapsedTimer>

#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

const QString kRunTag = QStringLiteral("TQFFmpegCamera::run ");

QString errorText(int code)
{
    // For a code FFmpeg does not know, av_strerror still writes a generic text, so the result is
    // usable whatever it returns.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Everything one run opens, released on every way out of it.
struct RunResources
{
    // Null until opened: a run may return after any step, and the destructor then meets a mix of
    // set and null pointers, which the FFmpeg free functions below accept.
    AVFormatContext *input = nullptr;
    AVCodecContext *decoder = nullptr;
    AVFrame *decoded = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    uint8_t *converted = nullptr;

    RunResources() = default;
    // A copy would hold the same raw pointers and free them a second time.
    RunResources(const RunResources &) = delete;
    RunResources &operator=(const RunResources &) = delete;
    ~RunResources()
    {
        av_packet_free(&packet);
        sws_freeContext(scaler);
        // Pairs with the av_malloc in capture(); the scaler only writes into this buffer and does
        // not own it.
        av_free(converted);
        av_frame_free(&decoded);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
};

} // namespace

TQFFmpegCamera::TQFFmpegCamera()
{
    CLog::log(QStringLiteral("constructor"), QStringLiteral("TQFFmpegCamera::TQFFmpegCamera "));
}

TQFFmpegCamera::~TQFFmpegCamera()
{
    // The loop uses this object's members: it must have ended before they go.
    stopAndWaitForThread();
}

QString TQFFmpegCamera::getCameraNameByIndex(int index)
{
    const QString name = cameraDeviceAt(index);
    CLog::log(QStringLiteral("TQFFmpegCamera::getCameraNameByIndex %1").arg(name));
    return name;
}

void TQFFmpegCamera::setParams(int width, int height, int index)
{
    TQCamera::setParams(width, height, index);
    // Looked up before locking, so the mutex is held just for the assignment.
    const QString name = getCameraNameByIndex(index);
    {
        std::lock_guard<std::mutex> lock(mInputMutex);
        // An input given to setInput() wins: once it is fixed, the index still reaches the base
        // class but no longer changes the device.
        if (!mFixedInput)
            mDeviceName = name;
    }
    TQFFmpegInit::instance()->registerAll();
}

void TQFFmpegCamera::switchCamera(int index)
{
    // The name is stored before the base class switches, so that a run started from there on opens
    // the new device rather than the old one.
    const QString name = getCameraNameByIndex(index);
    {
        std::lock_guard<std::mutex> lock(mInputMutex);
        if (!mFixedInput)
            mDeviceName = name;
    }
    TQCamera::switchCamera(index);
}

void TQFFmpegCamera::setInput(const QString &format, const QString &device)
{
    // Format and device change under one lock, so capture() cannot pair the new format with the
    // old device.
    std::lock_guard<std::mutex> lock(mInputMutex);
    mInputFormat = format;
    mDeviceName = device;
    mFixedInput = true;
}

QString TQFFmpegCamera::inputFormat() const
{
    // Returned as a copy made under the lock, since the capture thread and the setters use the
    // same string.
    std::lock_guard<std::mutex> lock(mInputMutex);
    return mInputFormat;
}

QString TQFFmpegCamera::deviceName() const
{
    std::lock_guard<std::mutex> lock(mInputMutex);
    return mDeviceName;
}

void TQFFmpegCamera::startCamera(int lowRate)
{
    startCaptureThread(lowRate, QStringLiteral("TQFFmpegCamera:call start"));
}

void TQFFmpegCamera::endWithFailure()
{
    // Cleared here, so that the next start opens the camera afresh. A run
    // the teacher stopped meanwhile is no failure to her.
    if (endCapturing())
        emit cameraOpenFail();
}

// Needs a converted picture of at least target.height rows and a scaledWidth not below
// target.width; decodePacket checks both before calling. The caller gets the new frame, or null,
// after which the run goes on with the next picture.
TQVideoFrame *TQFFmpegCamera::cutPicture(const uint8_t *converted, int convertedLine, int scaledWidth,
                                         const Target &target)
{
    // The centre columns, copied into the frame's own buffer.
    const size_t rowBytes = size_t(3 * target.width);
    // Held by a smart pointer until the frame exists, so every early way out frees it with the
    // function that matches av_malloc.
    std::unique_ptr<uint8_t, decltype(&av_free)> copy(static_cast<uint8_t *>(av_malloc(rowBytes * size_t(target.height))),
                                                      &av_free);
    if (!copy) {
        CLog::error(QStringLiteral("av_malloc failed"), kRunTag);
        return nullptr;
    }
    // Bytes to skip at the left of each row, 3 per pixel. A row of 320 pixels cut to 240 skips
    // (320 - 240) / 2 = 40 pixels, so 120 bytes. With an odd surplus the extra column is lost on
    // the right.
    const size_t cut = size_t((scaledWidth - target.width) / 2) * 3;
    for (int row = 0; row < target.height; ++row)
        std::memcpy(copy.get() + size_t(row) * rowBytes, converted + size_t(row) * size_t(convertedLine) + cut, rowBytes);
    try {
        // The Mat only wraps the buffer, so the flip below mirrors the pixels in place without
        // another copy.
        cv::Mat picture(target.height, target.width, CV_8UC3, copy.get());
        if (isMirror())
            cv::flip(picture, picture, 1);
        auto *frame = new TQVideoFrame(copy.get(), picture.getUMat(cv::ACCESS_RW), target.width, target.height, 1);
        // Let go only after the constructor succeeded: had it thrown, the smart pointer would
        // still free the buffer.
        copy.release();
        return frame;
    } catch (const std::exception &exception) {
        CLog::log(QStringLiteral("TQFFmpegCamera:picture address %1").arg(quintptr(converted), 0, 16));
        CLog::log(QStringLiteral("TQFFmpegCamera:exception %1").arg(QString::fromUtf8(exception.what())));
        return nullptr;
    }
}

void TQFFmpegCamera::capture()
{
    CLog::log(QStringLiteral("TQFFmpegCamera:run"));
    if (cameraType() != lastConfirmedCameraType())
        emit setCameraStatus_signal(kTypeFFmpeg, 1);
    TQFFmpegInit::instance()->registerAll();

    // Copied so that the lock is not held while the device opens, which can take long, and so that
    // a later switch cannot alter this run halfway.
    QString formatName, device;
    {
        std::lock_guard<std::mutex> lock(mInputMutex);
        formatName = mInputFormat;
        device = mDeviceName;
    }
    // The height of this target fixes the size of the conversion buffer for the whole run; later
    // targets are compared with it picture by picture.
    const Target opened = target();
    RunResources run;

    // Opening.
    const AVInputFormat *format = av_find_input_format(formatName.toUtf8().constData());
    // An unknown format is turned into an error here, because avformat_open_input given a null
    // format would try to guess one instead.
    int ret = format ? avformat_open_input(&run.input, device.toUtf8().constData(), format, nullptr)
                     : AVERROR_DEMUXER_NOT_FOUND;
    if (ret < 0) {
        CLog::error(QStringLiteral("TQFFmpegCamera:open input stream [%1] failed. errorcode=%2 (%3)")
                        .arg(device)
                        .arg(ret)
                        .arg(errorText(ret)),
                    kRunTag);
        endWithFailure();
        return;
    }
    if (avformat_find_stream_info(run.input, nullptr) < 0) {
        CLog::log(QStringLiteral("TQFFmpegCamera:Couldn't find stream information."));
        endWithFailure();
        return;
    }
    // The first video stream is taken; -1 stands for none found.
    int videoStream = -1;
    for (unsigned i = 0; i < run.input->nb_streams; ++i) {
        if (run.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoStream = int(i);
            break;
        }
    }
    if (videoStream < 0) {
        CLog::log(QStringLiteral("TQFFmpegCamera:Couldn't find a video stream."));
        endWithFailure();
        return;
    }
    const AVCodecParameters *parameters = run.input->streams[videoStream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        CLog::log(QStringLiteral("TQFFmpegCamera:Codec not found."));
        endWithFailure();
        return;
    }
    // The stream's parameters are copied into the decoder, which is why its width and height can
    // be read below before any picture is decoded.
    run.decoder = avcodec_alloc_context3(codec);
    if (!run.decoder || avcodec_parameters_to_context(run.decoder, parameters) < 0
        || avcodec_open2(run.decoder, codec, nullptr) < 0) {
        CLog::log(QStringLiteral("TQFFmpegCamera:Could not open codec."));
        endWithFailure();
        return;
    }

    run.decoded = av_frame_alloc();
    const int cameraWidth = run.decoder->width;
    const int cameraHeight = run.decoder->height;
    CLog::log(QStringLiteral("TQFFmpegCamera:camera camerawidth:%1 cameraheight:%2").arg(cameraWidth).arg(cameraHeight));
    // Scaling matches the height and keeps the proportions. A 640 x 480 camera with a 240 x 240
    // target gives scale 2 and a 320 x 240 picture; 1280 x 720 gives scale 3 and a width of 426,
    // the fraction dropped. A camera height of 0 gives width 0.
    const float scale = float(cameraHeight) / float(opened.height);
    const int scaledWidth = scale > 0 ? int(float(cameraWidth) / scale) : 0;
    const int scaledHeight = opened.height;
    CLog::log(QStringLiteral("TQFFmpegCamera:camera outWidth:%1 outHeight:%2 scale:%3")
                  .arg(opened.width)
                  .arg(opened.height)
                  .arg(double(scale)));
    CLog::log(QStringLiteral("TQFFmpegCamera:camera scaleToWidth:%1 scaleToHeight:%2").arg(scaledWidth).arg(scaledHeight));
    // Alignment 1 packs the rows without padding: 320 x 240 takes 320 * 240 * 3 = 230400 bytes. A
    // width of 0 gives a negative size, so nothing is allocated and the check below ends the run.
    const int pictureSize = av_image_get_buffer_size(AV_PIX_FMT_RGB24, scaledWidth, scaledHeight, 1);
    CLog::log(QStringLiteral("log 1"), kRunTag);
    run.converted = pictureSize > 0 ? static_cast<uint8_t *>(av_malloc(size_t(pictureSize))) : nullptr;
    CLog::log(QStringLiteral("log 2"), kRunTag);
    run.packet = av_packet_alloc();
    CLog::log(QStringLiteral("log 3"), kRunTag);
    if (!run.decoded || !run.converted || !run.packet) {
        CLog::error(QStringLiteral("TQFFmpegCamera:cannot allocate pictures of %1 x %2").arg(scaledWidth).arg(scaledHeight),
                    kRunTag);
        endWithFailure();
        return;
    }
    // Only works out the plane pointer and row length inside run.converted; no pixels are copied.
    // RGB24 is packed, so plane 0 is the one in use.
    uint8_t *convertedPlanes[4] = {};
    int convertedLines[4] = {};
    av_image_fill_arrays(convertedPlanes, convertedLines, run.converted, AV_PIX_FMT_RGB24, scaledWidth, scaledHeight, 1);
    CLog::log(QStringLiteral("log isRuning %1").arg(int(mRunning)), kRunTag);

    // One packet of the video stream: decoded, and each finished picture
    // converted, cut and sent. False when decoding cannot go on.
    bool skipLogged = false;
    qint64 readAt = 0;
    auto decodePacket = [&]() -> bool {
        // EAGAIN means the decoder wants its finished pictures fetched first, so it is no failure:
        // the loop below fetches them and makes room for later packets.
        const int sent = avcodec_send_packet(run.decoder, run.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            CLog::log(QStringLiteral("TQFFmpegCamera:Decode Error. %1").arg(errorText(sent)));
            return false;
        }
        // A packet may yield no picture or several. Any nonzero result, normally that more input
        // is needed, ends the fetching.
        while (avcodec_receive_frame(run.decoder, run.decoded) == 0) {
            // Read afresh for each picture, hiding the outer function's snapshot, so a change of
            // size is noticed during the run. Opened for height 240, a target of 480 is skipped;
            // so is a 480 x 640 portrait camera with a 240 x 240 target, whose scaled width is
            // only 180.
            const Target target = TQCamera::target();
            // A picture narrower than the target (a portrait camera), or a
            // target changed since the opening, cannot be cut to size.
            if (scaledHeight != target.height || scaledWidth < target.width) {
                if (!skipLogged)
                    CLog::log(QStringLiteral("TQFFmpegCamera:picture %1 x %2 does not fill %3 x %4, skipped")
                                  .arg(scaledWidth)
                                  .arg(scaledHeight)
                                  .arg(target.width)
                                  .arg(target.height));
                skipLogged = true;
                // The continue bypasses the unref after the conversion, so the picture's buffers
                // are given back here.
                av_frame_unref(run.decoded);
                continue;
            }
            // The context is reused while the picture's size and format stay the same and replaced
            // when they change. On failure the old one is already freed and null is stored, so the
            // destructor does not free it twice.
            run.scaler = sws_getCachedContext(run.scaler, run.decoded->width, run.decoded->height,
                                              AVPixelFormat(run.decoded->format), scaledWidth, scaledHeight,
                                              AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!run.scaler) {
                CLog::error(QStringLiteral("TQFFmpegCamera:no scaler for format %1").arg(run.decoded->format), kRunTag);
                return false;
            }
            sws_scale(run.scaler, run.decoded->data, run.decoded->linesize, 0, run.decoded->height, convertedPlanes,
                      convertedLines);
            av_frame_unref(run.decoded);
            if (TQVideoFrame *frame = cutPicture(convertedPlanes[0], convertedLines[0], scaledWidth, target)) {
                // Stamped when its packet was read: a decode held up by a busy
                // machine must not bring its picture's time close to the next.
                frame->time = readAt;
                // Passed on with the same target it was cut to, so the frame's size and the target
                // agree even if the setting has changed meanwhile.
                deliver(frame, target);
            }
        }
        return true;
    };

    // The loop.
    const int interval = 1000 / kReadRate;
    QElapsedTimer clock;
    clock.start();
    // The wall time at which the loop's clock started: a read is stamped
    // with this plus the clock's reading, so stamps keep the reads' spacing.
    const qint64 wallStart = currentTimeMillis();
    // Makes the first packet pass the gap test even at clock reading 0: 0 - (-91) = 91, which is
    // above 90.
    qint64 lastDecode = -kDecodeGapMs - 1;
    int passes = 0;
    int readErrors = 0;
    while (true) {
        // Checked once a pass, so a stop takes effect after the current read and sleep. This way
        // out reports no failure.
        if (!keepCapturing()) {
            CLog::log(QStringLiteral("TQFFmpegCamera:stop"));
            emit setCameraStatus_signal(kTypeFFmpeg, 2);
            return;
        }
        // Taken before the read, so that time spent waiting for the device counts towards the pass
        // and the stamp marks the start of the read.
        const qint64 now = clock.elapsed();
        // Frees the previous pass's packet, whether it was decoded, dropped or of another stream;
        // without it each read would leak one.
        av_packet_unref(run.packet);
        ret = av_read_frame(run.input, run.packet);
        if (ret < 0) {
            // Logged at the start, and once for each run of errors after it.
            if (readErrors++ == 0 || passes < kLoggedPasses)
                CLog::log(QStringLiteral("TQFFmpegCamera:av_read_frame error %1").arg(ret));
            if (ret != AVERROR(EAGAIN) && readErrors == kReadErrorRunLimit) {
                CLog::log(QStringLiteral("TQFFmpegCamera:no packet in %1 reads, camera gone").arg(readErrors));
                endWithFailure();
                return;
            }
        } else {
            // One good read clears the count, so scattered errors never add up to a lost camera.
            readErrors = 0;
            // Packets inside the decode gap are dropped, of any stream.
            if (now - lastDecode > kDecodeGapMs) {
                // With reads 33 ms apart, a packet taken at 0 is followed by drops at 33 and 66,
                // and the next is taken at 99.
                lastDecode = now;
                readAt = wallStart + now;
                if (run.packet->stream_index == videoStream) {
                    if (passes < kLoggedPasses)
                        CLog::log(QStringLiteral("frame count %1").arg(passes), kRunTag);
                    if (!decodePacket()) {
                        endWithFailure();
                        return;
                    }
                }
            }
        }
        // Fills the pass up to 1000 / 30 = 33 ms: after 10 ms of work it sleeps 23. After 25 ms
        // only 8 would remain, so the minimum of 20 applies and the pass lasts about 45 ms.
        const int sleep = int(qMax<qint64>(kMinSleepMs, interval - (clock.elapsed() - now)));
        msleep(sleep);
        // Passes with failed reads or dropped packets count too, so this signal does not depend on
        // a delivered picture; the equality sends it once in a run.
        if (++passes == kConfirmingPass)
            emit setCameraStatus_signal(kTypeFFmpeg, 2);
    }
}
