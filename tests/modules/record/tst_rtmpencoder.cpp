// The live stream's encoder and FLV output on real pictures and sound:
// written to a file and read back with ffprobe, the time-stamp rules, and the
// send-error counting that decides a reconnection, also over RTMP to a real
// server on 127.0.0.1 (nginx with its RTMP module, which records what it
// gets).
#include "modules/record/CXMediaEncode.h"
#include "modules/record/CXRtmp.h"
#include "modules/record/XAudioRecord.h"
#include "modules/record/XMediaEncode.h"
#include "modules/record/XRtmp.h"

#include "RtmpTestServer.h"
#include "TestLogCapture.h"
#include "TestMedia.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr qint64 kBlockMicros = 1000000LL * 1024 / 44100;

// An encoder and an output opened as the publisher opens them, to a file or
// an RTMP address.
struct OutputStream
{
    CXMediaEncode encoder;
    CXRtmp output;
    int videoIndex = -1;
    int audioIndex = -1;
    QString path;

    bool open(const QString &file)
    {
        path = file;
        return encoder.OpenScaler() && encoder.OpenResampler() && encoder.OpenAudioEncoder()
               && encoder.OpenVideoEncoder() && output.OpenOutput(path.toUtf8().constData())
               && (videoIndex = output.AddOutputStream(encoder.vc)) >= 0
               && (audioIndex = output.AddOutputStream(encoder.ac)) >= 0 && output.WriteHeader();
    }
    // False when a packet came out and the output refused it.
    bool sendPicture(int index, qint64 pts)
    {
        const QByteArray pixels = TestMedia::boardPicture(encoder.inWidth, encoder.inHeight, index);
        TQFrameData picture(pixels.constData(), pixels.size(), pts);
        TQFrameData frame = encoder.ConvertPicture(picture);
        picture.drop();
        TQFrameData packet = encoder.EncodeVideoFrame(frame);
        return packet.size <= 0 || output.SendFrame(packet, videoIndex);
    }
    bool sendBlock(TestMedia::Sine &sine, qint64 pts)
    {
        const QByteArray samples = sine.next(encoder.nbSample);
        TQFrameData block(samples.constData(), samples.size(), pts);
        TQFrameData frame = encoder.ConvertPcm(block);
        block.drop();
        TQFrameData packet = encoder.EncodeAudioFrame(frame);
        return packet.size <= 0 || output.SendFrame(packet, audioIndex);
    }
    void close()
    {
        encoder.ReleaseAll();
        output.CloseOutput();
    }
};

bool strictlyIncreasing(const QList<double> &times)
{
    for (int i = 1; i < times.size(); ++i)
        if (times[i] <= times[i - 1])
            return false;
    return !times.isEmpty();
}

// A packet with the given time (milliseconds), for either stream: a key
// picture's unit of zeros (a server records pictures from a key picture on).
TQFrameData rawPacket(AVPacket *packet, qint64 millis)
{
    av_packet_unref(packet);
    av_new_packet(packet, 64);
    std::memset(packet->data, 0, size_t(packet->size));
    packet->data[3] = 1;
    packet->data[4] = 0x65;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = millis * 1000;
    TQFrameData record;
    record.data = reinterpret_cast<char *>(packet);
    record.size = packet->size;
    return record;
}

} // namespace

class TestRtmpEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void instances();
    void flvFileHoldsBoardAndSound();
    void slicedConversionMatchesOneThread_data();
    void slicedConversionMatchesOneThread();
    void audioStampsOnlyIncrease_data();
    void audioStampsOnlyIncrease();
    void repeatedSendErrors_data();
    void repeatedSendErrors();
    void lateOrStoppedSends();
    void packetsTooLate_data();
    void packetsTooLate();
    void packetOfNoStream();
    void closeWithoutHeader();

private:
    QTemporaryDir mDir;
};

void TestRtmpEncoder::initTestCase()
{
    QVERIFY(mDir.isValid());
    QVERIFY2(TestMedia::toolsAvailable(), "ffprobe and ffmpeg are needed");
    QVERIFY2(RtmpTestServer::available(), "nginx and libnginx-mod-rtmp are needed (scripts/install-deps)");
}

void TestRtmpEncoder::instances()
{
    QVERIFY(XMediaEncode::Instance(0));
    QCOMPARE(XMediaEncode::Instance(0), XMediaEncode::Instance(0));
    QVERIFY(XMediaEncode::Instance(254) != XMediaEncode::Instance(0));
    QVERIFY(!XMediaEncode::Instance(255));
    QVERIFY(!XMediaEncode::Instance(-1));
    QVERIFY(XRtmp::Instance(0) && !XRtmp::Instance(255));
    QVERIFY(XAudioRecord::Instance(0) && !XAudioRecord::Instance(255));
}

void TestRtmpEncoder::flvFileHoldsBoardAndSound()
{
    OutputStream stream;
    QVERIFY(stream.open(mDir.filePath(QStringLiteral("board.flv"))));
    TestMedia::Sine sine(2, 44100);
    // Two seconds: pictures at 10 a second, sound blocks between them.
    int block = 0;
    for (int picture = 0; picture < 20; ++picture) {
        const qint64 pts = picture * 100000LL;
        QVERIFY(stream.sendPicture(picture, pts));
        for (; block * kBlockMicros < pts + 100000; ++block)
            QVERIFY(stream.sendBlock(sine, block * kBlockMicros));
    }
    stream.close();

    const TestMedia::Probe probe = TestMedia::probe(stream.path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.formatName, QStringLiteral("flv"));
    const TestMedia::Stream *video = probe.stream(QStringLiteral("video"));
    const TestMedia::Stream *audio = probe.stream(QStringLiteral("audio"));
    QVERIFY(video && audio);
    QCOMPARE(video->codec, QStringLiteral("h264"));
    QCOMPARE(video->width, 1280);
    QCOMPARE(video->height, 720);
    QCOMPARE(audio->codec, QStringLiteral("aac"));
    QCOMPARE(audio->sampleRate, 44100);
    QCOMPARE(audio->channels, 2);

    // One packet per picture, none held back.
    const QList<double> videoTimes = TestMedia::packetTimes(stream.path, QStringLiteral("v"));
    QCOMPARE(videoTimes.size(), 20);
    QVERIFY(strictlyIncreasing(videoTimes));
    QVERIFY(qAbs(videoTimes.last() - videoTimes.first() - 1.9) < 0.01);
    const QList<double> audioTimes = TestMedia::packetTimes(stream.path, QStringLiteral("a"));
    QVERIFY(audioTimes.size() >= block - 2);
    QVERIFY(strictlyIncreasing(audioTimes));

    // Colours survive BGRA to YUV (a swapped red and blue would not).
    for (int index : {3, 11}) {
        const QColor expected = TestMedia::pictureColour(index);
        const QColor decoded = TestMedia::frameMean(stream.path, index);
        QVERIFY(decoded.isValid());
        QVERIFY2(qAbs(decoded.red() - expected.red()) < 12 && qAbs(decoded.green() - expected.green()) < 12
                     && qAbs(decoded.blue() - expected.blue()) < 12,
                 qPrintable(QStringLiteral("%1 for %2").arg(decoded.name(), expected.name())));
    }
    // The sound is the sine that went in.
    int channels = 0;
    const QVector<qint16> samples = TestMedia::audioChannel(stream.path, &channels);
    QCOMPARE(channels, 2);
    QVERIFY(qAbs(TestMedia::toneFrequency(samples, 44100) - 1000.0) < 20.0);
}

void TestRtmpEncoder::slicedConversionMatchesOneThread_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("board 1280x720") << 1280 << 720;
    // Heights no thread count divides evenly; an odd width and height.
    QTest::newRow("1366x768") << 1366 << 768;
    QTest::newRow("853x481") << 853 << 481;
}

void TestRtmpEncoder::slicedConversionMatchesOneThread()
{
    // The conversion runs in slices on several threads: every pixel sent
    // must be the one a single-threaded conversion gives, on a picture whose
    // every row differs (slice edges would show in the vertical filter).
    QFETCH(int, width);
    QFETCH(int, height);
    QByteArray pixels(width * height * 4, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : pixels) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    CXMediaEncode encoder;
    encoder.inWidth = encoder.outWidth = width;
    encoder.inHeight = encoder.outHeight = height;
    QVERIFY(encoder.OpenScaler());
    TQFrameData picture(pixels.constData(), pixels.size(), 4242);
    const TQFrameData converted = encoder.ConvertPicture(picture);
    // The picture stays the caller's, untouched.
    QVERIFY(picture.data && std::memcmp(picture.data, pixels.constData(), size_t(pixels.size())) == 0);
    picture.drop();
    QVERIFY(converted.size > 0);
    QCOMPARE(converted.timestamp, qint64(4242));
    const auto *sliced = reinterpret_cast<const AVFrame *>(converted.data);

    SwsContext *one = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    QVERIFY(one);
    AVFrame *expected = av_frame_alloc();
    expected->format = AV_PIX_FMT_YUV420P;
    expected->width = width;
    expected->height = height;
    QCOMPARE(av_frame_get_buffer(expected, 32), 0);
    // An odd-sized picture's last chroma sample takes a pixel past its end:
    // zero, as the encoder gives it.
    const QByteArray padded = pixels + QByteArray(CXMediaEncode::kOddSizePaddingBytes, '\0');
    const uint8_t *in[4] = {reinterpret_cast<const uint8_t *>(padded.constData())};
    const int stride[4] = {width * 4};
    QCOMPARE(sws_scale(one, in, stride, 0, height, expected->data, expected->linesize), height);
    sws_freeContext(one);

    int differing = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane ? (height + 1) / 2 : height;
        const int bytes = plane ? (width + 1) / 2 : width;
        for (int row = 0; row < rows; ++row) {
            if (std::memcmp(sliced->data[plane] + row * sliced->linesize[plane],
                            expected->data[plane] + row * expected->linesize[plane], size_t(bytes)) != 0)
                ++differing;
        }
    }
    av_frame_free(&expected);
    QCOMPARE(differing, 0);
    encoder.ReleaseAll();
}

void TestRtmpEncoder::audioStampsOnlyIncrease_data()
{
    QTest::addColumn<QList<qint64>>("stamps"); // in blocks' microseconds

    const qint64 b = kBlockMicros;
    QTest::newRow("one stamp three times") << QList<qint64>{0, b, b, b, 4 * b, 5 * b, 6 * b, 7 * b};
    QTest::newRow("a stamp going back") << QList<qint64>{0, b, 2 * b, b + 500, 4 * b, 5 * b, 6 * b, 7 * b};
    QTest::newRow("two blocks within a millisecond")
        << QList<qint64>{0, b, 46100, 46400, 4 * b, 5 * b, 6 * b, 7 * b};
    QTest::newRow("a block a millisecond late")
        << QList<qint64>{0, b + 1000, 2 * b, 3 * b, 4 * b, 5 * b, 6 * b, 7 * b};
    // Blocks of a burst, stamped alike and moved on a millisecond each. The
    // sound encoder counts time in samples, which brings two such stamps
    // closer than a millisecond at times like these.
    QTest::newRow("a burst at a millisecond's edge")
        << QList<qint64>{0, b, 2 * b, 302715, 302715, 309495, 309495, 400000, 400000 + b};
}

void TestRtmpEncoder::audioStampsOnlyIncrease()
{
    QFETCH(QList<qint64>, stamps);
    OutputStream stream;
    QVERIFY(stream.open(mDir.filePath(QStringLiteral("%1.flv").arg(QTest::currentDataTag()).replace(' ', '_'))));
    TestMedia::Sine sine(2, 44100);
    // Every packet is taken: none is refused for going back in time.
    for (qint64 pts : stamps)
        QVERIFY(stream.sendBlock(sine, pts));
    QCOMPARE(stream.output.lastError(), 0);
    stream.close();

    const QList<double> times = TestMedia::packetTimes(stream.path, QStringLiteral("a"));
    QVERIFY(times.size() >= stamps.size() - 2);
    QVERIFY(strictlyIncreasing(times));
}

void TestRtmpEncoder::repeatedSendErrors_data()
{
    QTest::addColumn<bool>("overRtmp");
    // A disk without room fails every write from the first.
    QTest::newRow("disk without room") << false;
    // A server that died: the socket takes a last write or two, then every
    // write fails.
    QTest::newRow("server gone") << true;
}

void TestRtmpEncoder::repeatedSendErrors()
{
    QFETCH(bool, overRtmp);
    // A connection that failed fails every packet after it the same way.
    RtmpTestServer server;
    OutputStream stream;
    if (overRtmp) {
        QVERIFY2(server.start(), qPrintable(server.errorLog()));
        QVERIFY(stream.open(server.url(QStringLiteral("gone"))));
    } else {
        QVERIFY(stream.open(QStringLiteral("/dev/full")));
    }
    AVPacket *packet = av_packet_alloc();
    qint64 millis = 1000;
    const auto send = [&] { return stream.output.SendFrame(rawPacket(packet, millis += 40), stream.videoIndex); };
    if (overRtmp) {
        QVERIFY(send());
        server.kill();
    }
    TestLogCapture log;
    const auto errorLines = [&log] { return log.messages().filter(QStringLiteral("CXRtmp::SendFrame error")); };
    QVERIFY(QTest::qWaitFor([&] { return !send(); }, 10000));
    QVERIFY(!stream.output.ShouldReconnect());
    const int error = stream.output.lastError();
    QVERIFY(error < 0);
    for (int failures = 2; failures <= 100; ++failures) {
        QVERIFY(!send());
        // From the twelfth identical failure in a row.
        QCOMPARE(stream.output.ShouldReconnect(), failures >= 12);
    }
    QCOMPARE(stream.output.lastError(), error);
    if (!overRtmp)
        QCOMPARE(error, AVERROR(ENOSPC));
    QCOMPARE(stream.output.refusedPackets(), 0);
    QCOMPARE(errorLines().size(), 1);
    QVERIFY(errorLines().first().contains(QStringLiteral("repeated 0")));
    av_packet_free(&packet);
    stream.close();
}

void TestRtmpEncoder::lateOrStoppedSends()
{
    OutputStream stream;
    QVERIFY(stream.open(mDir.filePath(QStringLiteral("errors.flv"))));
    std::atomic<bool> stop{false};
    stream.output.setStopCheck([&stop] { return stop.load(); });
    AVPacket *packet = av_packet_alloc();
    QVERIFY(stream.output.SendFrame(rawPacket(packet, 1000), stream.videoIndex));

    TestLogCapture log;
    const auto sendLines = [&log] { return log.messages().filter(QStringLiteral("CXRtmp::SendFrame")); };
    // A packet older than the last one, 100 times: dropped, logged once, and
    // never a reason to reconnect.
    for (int i = 1; i <= 100; ++i) {
        QVERIFY(!stream.output.SendFrame(rawPacket(packet, 10), stream.videoIndex));
        QVERIFY(!stream.output.ShouldReconnect());
    }
    QCOMPARE(stream.output.latePackets(), 100);
    QCOMPARE(stream.output.refusedPackets(), 0);
    QCOMPARE(stream.output.lastError(), 0);
    QCOMPARE(sendLines().size(), 1);
    QVERIFY2(sendLines().first().contains(QStringLiteral("late video packet at 10 ms")), qPrintable(sendLines().first()));
    QVERIFY(stream.output.SendFrame(rawPacket(packet, 3000), stream.videoIndex));

    // A stop breaking the write off fails the connection: logged at once,
    // counted from the start.
    stop = true;
    bool failed = false;
    for (int i = 0; i < 5 && !failed; ++i)
        failed = !stream.output.SendFrame(rawPacket(packet, 4000 + i * 1000), stream.videoIndex);
    QVERIFY(failed);
    QCOMPARE(sendLines().filter(QStringLiteral("CXRtmp::SendFrame error")).size(), 1);
    QVERIFY(stream.output.lastError() != 0);
    QCOMPARE(stream.output.repeatCount(), 0);
    QVERIFY(!stream.output.ShouldReconnect());
    av_packet_free(&packet);
    stream.close();
}

void TestRtmpEncoder::packetsTooLate_data()
{
    // Sent in this order: "v 1000" is a video packet at 1000 ms, "a" one of
    // sound. The muxer writes once it holds both kinds, or 100 ms of one;
    // the stream starts with the earliest packet it held then.
    QTest::addColumn<QStringList>("sends");
    // Whether each send is taken: one that is not is neither handed to the
    // muxer nor seen by the server.
    QTest::addColumn<QList<bool>>("taken");
    QTest::addColumn<qint64>("startMs");

    QTest::newRow("sound before the first pictures written")
        << QStringList{"v 1000", "v 1200", "a 500", "a 1100"} << QList<bool>{true, true, false, true} << qint64(1000);
    QTest::newRow("a picture before the first sound written")
        << QStringList{"a 1000", "a 1050", "a 1150", "v 900", "v 1100"} << QList<bool>{true, true, true, false, true}
        << qint64(1000);
    QTest::newRow("sound before a picture, none written yet")
        << QStringList{"v 1000", "a 900", "v 1200"} << QList<bool>{true, true, true} << qint64(900);
    QTest::newRow("a picture going back in its stream")
        << QStringList{"v 1000", "v 1200", "v 1100", "v 1300"} << QList<bool>{true, true, false, true} << qint64(1000);
    QTest::newRow("one time twice") << QStringList{"v 1000", "v 1000", "v 1200"} << QList<bool>{true, true, true}
                                    << qint64(1000);
}

void TestRtmpEncoder::packetsTooLate()
{
    QFETCH(QStringList, sends);
    QFETCH(QList<bool>, taken);
    QFETCH(qint64, startMs);
    // What the muxer would refuse for its time is dropped before it: the
    // muxer refuses nothing, and nothing counts towards a reconnection.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    OutputStream stream;
    QVERIFY(stream.open(server.url(QStringLiteral("late"))));
    AVPacket *packet = av_packet_alloc();
    // What the server is to get, and when.
    QList<double> videoExpected;
    QList<double> audioExpected;
    for (int i = 0; i < sends.size(); ++i) {
        const QStringList send = sends[i].split(QLatin1Char(' '));
        const bool video = send[0] == QLatin1String("v");
        const qint64 millis = send[1].toLongLong();
        const int index = video ? stream.videoIndex : stream.audioIndex;
        QVERIFY2(stream.output.SendFrame(rawPacket(packet, millis), index) == taken[i], qPrintable(sends[i]));
        if (taken[i]) {
            // One time twice: the second moves on by a millisecond.
            QList<double> &expected = video ? videoExpected : audioExpected;
            const double at = millis / 1000.0;
            expected << (!expected.isEmpty() && expected.last() >= at ? expected.last() + 0.001 : at);
        }
    }
    QCOMPARE(stream.output.latePackets(), int(taken.count(false)));
    QCOMPARE(stream.output.refusedPackets(), 0);
    QCOMPARE(stream.output.lastError(), 0);
    QVERIFY(!stream.output.ShouldReconnect());
    // What a picture is checked against before its encoder: the stream's
    // start, and the last picture taken (its time again is moved on).
    const qint64 lastPictureMs = qint64(videoExpected.last() * 1000 + 0.5);
    QVERIFY(stream.output.IsTooLate((startMs - 1) * 1000, stream.videoIndex));
    QVERIFY(stream.output.IsTooLate((startMs - 1) * 1000, stream.audioIndex));
    QVERIFY(stream.output.IsTooLate((lastPictureMs - 1) * 1000, stream.videoIndex));
    QVERIFY(!stream.output.IsTooLate(lastPictureMs * 1000, stream.videoIndex));
    av_packet_free(&packet);
    stream.close();

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    QList<double> videoTimes;
    QTRY_VERIFY_WITH_TIMEOUT((videoTimes = TestMedia::packetTimes(recording, QStringLiteral("v"))).size()
                                 == videoExpected.size(),
                             5000);
    const auto near = [](const QList<double> &got, const QList<double> &expected) {
        if (got.size() != expected.size())
            return false;
        for (int i = 0; i < got.size(); ++i)
            if (qAbs(got[i] - expected[i]) > 0.0005)
                return false;
        return true;
    };
    QVERIFY(near(videoTimes, videoExpected));
    QVERIFY(near(TestMedia::packetTimes(recording, QStringLiteral("a")), audioExpected));
}

void TestRtmpEncoder::packetOfNoStream()
{
    OutputStream stream;
    QVERIFY(stream.open(mDir.filePath(QStringLiteral("nostream.flv"))));
    AVPacket *packet = av_packet_alloc();
    TestLogCapture log;
    QVERIFY(!stream.output.SendFrame(rawPacket(packet, 100), 7));
    QVERIFY(!stream.output.SendFrame(rawPacket(packet, 100), -1));
    // Not a send failure: nothing counted, nothing logged.
    QCOMPARE(stream.output.lastError(), 0);
    QVERIFY(log.messages().filter(QStringLiteral("CXRtmp::SendFrame")).isEmpty());
    // Nor empty records.
    QVERIFY(!stream.output.SendFrame(TQFrameData(), stream.videoIndex));
    av_packet_free(&packet);
    stream.close();
}

void TestRtmpEncoder::closeWithoutHeader()
{
    // An output whose header never went out closes without a trailer and
    // can be opened again.
    CXRtmp output;
    CXMediaEncode encoder;
    QVERIFY(encoder.OpenAudioEncoder());
    QVERIFY(output.OpenOutput(mDir.filePath(QStringLiteral("missing/folder/x.flv")).toUtf8().constData()));
    QVERIFY(output.AddOutputStream(encoder.ac) >= 0);
    QCOMPARE(output.AddOutputStream(nullptr), -1);
    QVERIFY(!output.WriteHeader());
    output.CloseOutput();
    output.CloseOutput();
    QVERIFY(output.OpenOutput(mDir.filePath(QStringLiteral("again.flv")).toUtf8().constData()));
    QVERIFY(output.AddOutputStream(encoder.ac) >= 0);
    QVERIFY(output.WriteHeader());
    output.CloseOutput();
    QVERIFY(TestMedia::probe(mDir.filePath(QStringLiteral("again.flv"))).ok);
    encoder.ReleaseAll();
}

QTEST_GUILESS_MAIN(TestRtmpEncoder)
#include "tst_rtmpencoder.moc"

