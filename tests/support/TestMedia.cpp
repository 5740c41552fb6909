/*
 * Generates raw pictures, tones and small media files, and measures finished files so that tests
 * can compare them. probe(), audioChannel() and writeTestVideo() run FFmpeg's tools as child
 * processes through run(). The packet and frame readers work in this process: openStream() hands
 * them an open demuxer, which they must close themselves once it has returned an index. Failures
 * show as empty, invalid, false or default results, not as exceptions.
 */
#include "TestMedia.h"

#include "modules/record/TQVideoWriter.h"

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QProcess>
#include "TiedChild.h"
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TestMedia {

namespace {

// Returns what the program wrote to stdout, whatever its exit code. Callers that pass error judge
// success by stderr, which works because they ask the tools to print errors only.
QByteArray run(const QString &program, const QStringList &arguments, QString *error = nullptr)
{
    QProcess process;
    TiedChild::start(process, program, arguments);
    if (!process.waitForStarted(10000))
        return QByteArray();
    // The child meets the end of its input at once, so a tool that reads stdin, as ffmpeg does for
    // key presses, cannot wait on it.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (error)
        *error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return process.readAllStandardOutput();
}

// The file opened with FFmpeg's demuxer and the index of its first stream of
// a type ("v" or "a"); -1 (and nothing left open) when there is none.
int openStream(const QString &path, const QString &type, AVFormatContext **input)
{
    *input = nullptr;
    // A failed avformat_open_input() frees its context itself; the later failure exits have to
    // close it.
    if (avformat_open_input(input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    // Some containers (FLV) make their streams only as their packets are
    // read: the first packets are read ahead here, and still returned later.
    if (avformat_find_stream_info(*input, nullptr) < 0) {
        avformat_close_input(input);
        return -1;
    }
    // Any type other than "a" is taken as video.
    const AVMediaType wanted = type == QLatin1String("a") ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
    for (unsigned i = 0; i < (*input)->nb_streams; ++i)
        if ((*input)->streams[i]->codecpar->codec_type == wanted)
            return int(i);
    avformat_close_input(input);
    return -1;
}

// The mean colour of a decoded picture, converted to RGB as the ffmpeg tool
// converts it.
QColor meanColour(const AVFrame *frame)
{
    // Source and target sizes are equal, so only the pixel format changes.
    SwsContext *scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                        frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler)
        return QColor();
    QByteArray rgb(frame->width * frame->height * 3, Qt::Uninitialized);
    uint8_t *planes[1] = {reinterpret_cast<uint8_t *>(rgb.data())};
    // Rows are packed without padding, for example 192 bytes for a width of 64, which lets the
    // loop below walk the whole picture as one run of RGB triples.
    const int strides[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    // Through a plain pointer: the tests are built without optimisation, and
    // a checked call per byte made this most of a recording test's time.
    qint64 sum[3] = {0, 0, 0};
    const auto *bytes = reinterpret_cast<const quint8 *>(rgb.constData());
    for (const auto *end = bytes + rgb.size(); bytes + 3 <= end; bytes += 3) {
        sum[0] += bytes[0];
        sum[1] += bytes[1];
        sum[2] += bytes[2];
    }
    // At least 1, so an empty buffer does not divide by zero. The means are rounded down.
    const qint64 pixels = qMax(1, rgb.size() / 3);
    return QColor(int(sum[0] / pixels), int(sum[1] / pixels), int(sum[2] / pixels));
}

} // namespace

QColor pictureColour(int index)
{
    // Index 0 gives 40, 200, 90 and index 1 gives 77, 253, 161; at index 2 green wraps from 306 to
    // 50. The steps are odd, so the colours of indices 0 to 255 all differ.
    return QColor((40 + index * 37) % 256, (200 + index * 53) % 256, (90 + index * 71) % 256);
}

QByteArray boardPicture(int width, int height, int index)
{
    // BGRA, each pixel written as one word (the tests are built without
    // optimisation: colour lookups per byte made up much of a recording test).
    const QColor colour = pictureColour(index);
    const quint8 pixel[4] = {quint8(colour.blue()), quint8(colour.green()), quint8(colour.red()), 255};
    quint32 word;
    // Copying the bytes keeps their order in memory on any byte order, so filling with the word
    // still lays down blue, green, red, alpha.
    std::memcpy(&word, pixel, sizeof word);
    QByteArray picture(width * height * 4, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(picture.data());
    std::fill(words, words + qsizetype(width) * height, word);
    return picture;
}

QByteArray Sine::next(int samples)
{
    QByteArray pcm(samples * mChannels * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(pcm.data());
    // mPosition counts sample times, not single values: 480 samples in two channels give 1920
    // bytes but move it by 480. It is kept between calls, so the next block takes up the wave
    // where this one ended.
    for (int i = 0; i < samples; ++i, ++mPosition) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * mFrequency * double(mPosition) / mRate));
        for (int c = 0; c < mChannels; ++c)
            *out++ = v;
    }
    return pcm;
}

const Stream *Probe::stream(const QString &type) const
{
    // The type is ffprobe's word, "video" or "audio", not the "v" or "a" of the packet functions.
    // The returned pointer refers into streams and lasts only while this Probe and its list stay
    // unchanged.
    for (const Stream &s : streams) {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

bool writeTestWav(const QString &path, int durationMs)
{
    const int rate = 8000;
    // Eight samples a millisecond: 250 ms gives 2000 samples, or 4000 bytes. The product is an
    // int, so durationMs must not exceed 268435.
    const int samples = rate * durationMs / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36. With 4000 bytes of samples it is 4036.
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    // The length of the PCM format fields that follow, up to the "data" mark.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    // Bytes a second, followed by the bytes of one sample frame and the bits of one sample.
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

bool writeTestVideo(const QString &path, int durationMs, int width, int height)
{
    // The duration is given in seconds with three decimals, so 1500 ms becomes 1.500. Width and
    // height must be even, because libx264 refuses odd sizes in yuv420p.
    const QString source = QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                               .arg(width)
                               .arg(height)
                               .arg(durationMs / 1000.0, 0, 'f', 3);
    QString error;
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         path},
        &error);
    // At this log level a successful run prints nothing, so any text counts as failure. A file
    // that was not made has size 0.
    return error.isEmpty() && QFileInfo(path).size() > 0;
}

bool toolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

Probe probe(const QString &path)
{
    Probe result;
    QString error;
    const QByteArray out = run(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_format",
                                                           "-show_streams", path},
                               &error);
    result.error = error;
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonObject format = root.value("format").toObject();
    // Output that is not valid JSON gives an empty root and so an empty format, which leaves ok
    // false.
    result.ok = !format.isEmpty() && error.isEmpty();
    result.formatName = format.value("format_name").toString();
    // ffprobe writes the duration and the sample rate as JSON strings, so they are read as text
    // first; width, height and channels are plain numbers. Fields that a stream lacks become 0 or
    // "".
    result.duration = format.value("duration").toString().toDouble();
    for (const QJsonValue &value : root.value("streams").toArray()) {
        const QJsonObject s = value.toObject();
        Stream stream;
        stream.type = s.value("codec_type").toString();
        stream.codec = s.value("codec_name").toString();
        stream.width = s.value("width").toInt();
        stream.height = s.value("height").toInt();
        stream.sampleRate = s.value("sample_rate").toString().toInt();
        stream.channels = s.value("channels").toInt();
        result.streams << stream;
    }
    return result;
}

QList<double> packetTimes(const QString &path, const QString &type)
{
    QList<double> times;
    AVFormatContext *input = nullptr;
    const int index = openStream(path, type, &input);
    if (index < 0)
        return times;
    // Packet times count in units of the stream's time base: with 1/12800, a pts of 512 is 0.04 s.
    const double base = av_q2d(input->streams[index]->time_base);
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(input, packet) >= 0) {
        // A packet without a time still counts, as a time no check accepts.
        if (packet->stream_index == index)
            times << (packet->pts == AV_NOPTS_VALUE ? qQNaN() : packet->pts * base);
        // Packets of other streams are released too, since each read fills the same packet with a
        // new reference.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return times;
}

QList<Packet> packetsInOrder(const QString &path)
{
    QList<Packet> packets;
    AVFormatContext *input = nullptr;
    // The file is opened by its audio stream, so one without sound gives an empty list. The index
    // itself is not needed, as packets of both kinds are kept.
    if (openStream(path, QStringLiteral("a"), &input) < 0)
        return packets;
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(input, packet) >= 0) {
        const AVStream *stream = input->streams[packet->stream_index];
        const AVMediaType kind = stream->codecpar->codec_type;
        // Unlike in packetTimes(), a packet without a time is left out.
        if ((kind == AVMEDIA_TYPE_VIDEO || kind == AVMEDIA_TYPE_AUDIO) && packet->pts != AV_NOPTS_VALUE)
            packets << Packet{kind == AVMEDIA_TYPE_VIDEO ? QStringLiteral("v") : QStringLiteral("a"),
                              packet->pts * av_q2d(stream->time_base)};
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

Span streamSpan(const QString &path, const QString &type)
{
    Span span;
    AVFormatContext *input = nullptr;
    const int index = openStream(path, type, &input);
    if (index < 0)
        return span;
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            const double base = av_q2d(input->streams[index]->time_base);
            const double start = packet->pts * base;
            const double end = (packet->pts + packet->duration) * base;
            // Packets come in decoding order, which can differ from showing order, so both ends
            // are searched for. Times 0, 2, 1 with durations of 1 span 0 to 3. The first packet
            // sets both ends, because the default start of 0 would otherwise win over a stream
            // that begins at 5.
            span.start = span.packets == 0 ? start : qMin(span.start, start);
            span.end = span.packets == 0 ? end : qMax(span.end, end);
            ++span.packets;
        }
        av_packet_unref(packet);
    }
    // A stream whose packets carry no times also leaves ok false.
    span.ok = span.packets > 0;
    av_packet_free(&packet);
    avformat_close_input(&input);
    return span;
}

QColor frameMean(const QString &path, int index)
{
    // Frames are counted in the order the decoder gives them out, as the
    // ffmpeg tool's frame numbers count them; decoded here rather than by the
    // tool, whose start alone takes seconds on a loaded machine.
    AVFormatContext *input = nullptr;
    const int stream = openStream(path, QStringLiteral("v"), &input);
    // Each step yields null when the one before it failed. Then ok is false, the loop is skipped
    // and the frees below accept the null pointers.
    const AVCodecParameters *parameters = stream >= 0 ? input->streams[stream]->codecpar : nullptr;
    const AVCodec *codec = parameters ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = decoder && avcodec_parameters_to_context(decoder, parameters) >= 0
              && avcodec_open2(decoder, codec, nullptr) >= 0;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    QColor mean;
    int decoded = 0;
    bool ended = false;
    while (ok && !mean.isValid() && !ended) {
        if (av_read_frame(input, packet) < 0) {
            ended = true;
            // A null packet starts draining: the decoder then gives out the pictures it held back
            // for reordering, without which the last frames would never be counted.
            ok = avcodec_send_packet(decoder, nullptr) >= 0;
        } else if (packet->stream_index == stream) {
            ok = avcodec_send_packet(decoder, packet) >= 0;
        }
        av_packet_unref(packet);
        // Emptying the decoder after each packet keeps it ready to accept the next one.
        while (ok && !mean.isValid() && avcodec_receive_frame(decoder, frame) >= 0) {
            // The count is compared before it grows, so index 0 matches the first picture. Earlier
            // pictures are decoded but not converted.
            if (decoded++ == index)
                mean = meanColour(frame);
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    if (input)
        avformat_close_input(&input);
    if (!mean.isValid())
        qWarning("no frame %d of %s (%d decoded)", index, qPrintable(path), decoded);
    return mean;
}

QVector<qint16> audioChannel(const QString &path, int *channels)
{
    const Probe info = probe(path);
    const Stream *audio = info.stream(QStringLiteral("audio"));
    const int count = audio ? audio->channels : 0;
    if (channels)
        *channels = count;
    if (count <= 0)
        return {};
    // No channel count is asked for, so the output keeps the file's own and matches the count from
    // probe().
    const QByteArray out = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-vn", "-f", "s16le", "-acodec",
                                                          "pcm_s16le", "-"});
    QVector<qint16> samples;
    const auto *pcm = reinterpret_cast<const qint16 *>(out.constData());
    // One frame holds a 2-byte sample for each channel: 4800 bytes in stereo are 1200 frames. The
    // loop takes the first sample of each.
    const int frames = out.size() / (2 * count);
    samples.reserve(frames);
    for (int i = 0; i < frames; ++i)
        samples << pcm[i * count];
    return samples;
}

double toneFrequency(const QVector<qint16> &samples, int sampleRate)
{
    int first = -1;
    int last = -1;
    int crossings = 0;
    for (int i = 1; i < samples.size(); ++i) {
        // A rising crossing goes from below zero to zero or above, once a period. The first one
        // only marks the start, so crossings counts whole periods: at 48000 samples a second,
        // crossings at 48, 96 and 144 give 2 * 48000 / 96 = 1000 Hz.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    // Fewer than two crossings enclose no period, and first and last would then be equal.
    if (crossings == 0)
        return 0;
    return double(crossings) * sampleRate / double(last - first);
}

QByteArray smallRecording(int size, const QByteArray &tag)
{
    // Encoded once in the process, on the first call, and shared by later ones. A failed attempt
    // is kept too, as an empty array that makes each later call return empty.
    static const QByteArray base = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("small.mp4");
        TQVideoWriter writer;
        writer.setVideoParams(64, 64, 64, 64, 10);
        if (!writer.init(path) || !writer.addVideoStream() || !writer.writeHead())
            return QByteArray();
        const QByteArray picture(64 * 64 * 4, char(0x80));
        // Three passes each encode the picture; the fourth only flushes, so packets the encoder
        // still holds are written as well.
        for (int i = 0; i <= 3; ++i) {
            if (i < 3)
                writer.encodeVideo(reinterpret_cast<const uint8_t *>(picture.constData()));
            else
                writer.flushVideo();
            while (AVPacket *packet = writer.receiveVideoPacket()) {
                writer.writeFrame(packet);
                // Packets received from the writer are freed here, after they are written.
                av_packet_free(&packet);
            }
        }
        if (!writer.writeEnd())
            return QByteArray();
        // The file is closed before it is read back, and its bytes are kept because the temporary
        // folder goes with this scope.
        writer.close();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The bytes to add, including the 8 of the box header, which is why fewer than 8 cannot work.
    const int box = size - base.size();
    if (base.isEmpty() || box < 8)
        return QByteArray();
    QByteArray data = base;
    // An MP4 box starts with its whole length as four big-endian bytes and then its type; players
    // skip a "free" box. With a base of 1500 bytes and a size of 2048, box is 548, stored as 0, 0,
    // 2, 36.
    const char header[8] = {char(box >> 24), char(box >> 16), char(box >> 8), char(box), 'f', 'r', 'e', 'e'};
    data.append(header, 8);
    // A tag longer than the space is cut, so tags must differ within the first box - 8 bytes to
    // make files differ. The filler then brings data to exactly size.
    data.append(tag.left(box - 8));
    data.append(QByteArray(size - data.size(), 'v'));
    return data;
}

} // namespace TestMedia
