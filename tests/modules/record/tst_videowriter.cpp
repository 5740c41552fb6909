// The recording writer on real FFmpeg: generated 1280 x 720 board pictures
// and a 1 kHz sine go in through the writer's own calls, and FFmpeg's tools
// (ffprobe, ffmpeg) say what came out: the container, the streams, the
// time stamps, the colour of a decoded picture and the pitch of the decoded
// sound. A file on a full disk (/dev/full) must be reported, not passed on.
#include "TestMedia.h"

#include "modules/record/TQVideoWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/log.h>
}

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 30;
constexpr int kRate = 48000;

// Pictures and sound for three seconds at 10 frames a second, fed as a
// segment's thread feeds them, every packet written as its muxer writes it.
// False at the first refusal.
bool writeThreeSeconds(TQVideoWriter &writer, int channels, bool withAudio)
{
    bool written = true;
    const auto write = [&](AVPacket *packet) {
        written = writer.writeFrame(packet) && written;
        av_packet_free(&packet);
    };
    TestMedia::Sine sine(channels, kRate);
    // 3 s of sound in the engine's blocks of 1024 samples (141 blocks and a
    // short one), spread over the pictures.
    int samplesLeft = 3 * kRate;
    for (int i = 0; i < kFrames; ++i) {
        const QByteArray picture = TestMedia::boardPicture(kWidth, kHeight, i);
        if (writer.encodeVideo(reinterpret_cast<const uint8_t *>(picture.constData())) < 0)
            return false;
        while (AVPacket *packet = writer.receiveVideoPacket())
            write(packet);
        const int due = 3 * kRate * (i + 1) / kFrames;
        while (withAudio && 3 * kRate - samplesLeft < due) {
            const int samples = qMin(1024, samplesLeft);
            const QByteArray pcm = sine.next(samples);
            if (writer.encodeAudioSamples(reinterpret_cast<const uint8_t *>(pcm.constData()), samples) < 0)
                return false;
            samplesLeft -= samples;
            while (AVPacket *packet = writer.receiveAudioPacket())
                write(packet);
        }
    }
    writer.flushVideo();
    while (AVPacket *packet = writer.receiveVideoPacket())
        write(packet);
    if (withAudio) {
        writer.flushAudio();
        while (AVPacket *packet = writer.receiveAudioPacket())
            write(packet);
    }
    return written;
}

bool colourNear(const QColor &actual, const QColor &expected, int tolerance = 8)
{
    return actual.isValid() && qAbs(actual.red() - expected.red()) <= tolerance
           && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

class TestVideoWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesPlayableFile_data();
    void writesPlayableFile();
    void fullDiskIsReported();
    void refusesStepsOutOfOrder();

private:
    QTemporaryDir m_dir;
};

void TestVideoWriter::initTestCase()
{
    QVERIFY2(TestMedia::toolsAvailable(), "ffprobe and ffmpeg are needed (Debian package ffmpeg)");
    QVERIFY(m_dir.isValid());
    // The encoders' reports would bury the test's own output.
    av_log_set_level(AV_LOG_ERROR);
}

void TestVideoWriter::writesPlayableFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("flv");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("withAudio");
    QTest::addColumn<QString>("format");

    QTest::newRow("mp4, stereo engine") << "class.mp4" << false << 2 << true << "mov,mp4,m4a,3gp,3g2,mj2";
    QTest::newRow("mp4, mono engine") << "mono.mp4" << false << 1 << true << "mov,mp4,m4a,3gp,3g2,mj2";
    QTest::newRow("mp4, video only") << "silent.mp4" << false << 0 << false << "mov,mp4,m4a,3gp,3g2,mj2";
    // The flag wins over the name.
    QTest::newRow("flv by flag") << "stream.mp4" << true << 2 << true << "flv";
}

void TestVideoWriter::writesPlayableFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, flv);
    QFETCH(int, channels);
    QFETCH(bool, withAudio);
    QFETCH(QString, format);
    const QString path = m_dir.filePath(fileName);

    TQVideoWriter writer;
    writer.setVideoParams(kWidth, kHeight, kWidth, kHeight, 10);
    writer.setAudioInput(channels, kRate);
    writer.setFlv(flv);
    QVERIFY(writer.init(path));
    QVERIFY(writer.addVideoStream());
    if (withAudio)
        QVERIFY(writer.addAudioStream());
    QVERIFY(writer.writeHead());
    QVERIFY(writeThreeSeconds(writer, channels, withAudio));
    QVERIFY(writer.writeEnd());
    QVERIFY(!writer.writeEnd()); // the file is closed
    writer.close();

    const TestMedia::Probe probe = TestMedia::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.formatName, format);
    QCOMPARE(probe.streams.size(), withAudio ? 2 : 1);
    const TestMedia::Stream *video = probe.stream("video");
    QVERIFY(video);
    QCOMPARE(video->codec, QStringLiteral("h264"));
    QCOMPARE(video->width, kWidth);
    QCOMPARE(video->height, kHeight);
    QVERIFY2(qAbs(probe.duration - 3.0) < 0.15, qPrintable(QString::number(probe.duration)));

    // Every picture is there, at its tenth of a second, the tail included.
    // (With sound, the container moves the pictures by the AAC encoder's
    // delay of 1024 samples, 21 ms, as it does for the ffmpeg program.)
    const QList<double> times = TestMedia::packetTimes(path, "v");
    QCOMPARE(times.size(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double late = times.at(i) - i / 10.0;
        QVERIFY2(late > -0.001 && late < 0.025, qPrintable(QStringLiteral("packet %1 at %2").arg(i).arg(times.at(i))));
    }
    for (int index : {0, 15, 29}) {
        const QColor mean = TestMedia::frameMean(path, index);
        QVERIFY2(colourNear(mean, TestMedia::pictureColour(index)),
                 qPrintable(QStringLiteral("frame %1: %2, %3 expected").arg(index).arg(mean.name(),
                                                                                     TestMedia::pictureColour(index).name())));
    }

    if (!withAudio)
        return;
    const TestMedia::Stream *audio = probe.stream("audio");
    QVERIFY(audio);
    QCOMPARE(audio->codec, QStringLiteral("aac"));
    QCOMPARE(audio->sampleRate, kRate);
    QCOMPARE(audio->channels, 2);
    // Read with the engine's channel count, the sine keeps its pitch and its
    // length: a stereo engine read as mono would sound an octave lower and
    // last twice as long.
    int decodedChannels = 0;
    const QVector<qint16> sound = TestMedia::audioChannel(path, &decodedChannels);
    QCOMPARE(decodedChannels, 2);
    QVERIFY2(qAbs(sound.size() - 3 * kRate) < kRate / 20, qPrintable(QString::number(sound.size())));
    const double pitch = TestMedia::toneFrequency(sound, kRate);
    QVERIFY2(qAbs(pitch - 1000) < 10, qPrintable(QString::number(pitch)));
}

void TestVideoWriter::fullDiskIsReported()
{
    // A file name the library takes for MP4, on a device that refuses every
    // byte.
    const QString path = m_dir.filePath("full.mp4");
    QVERIFY(QFile::link("/dev/full", path));

    TQVideoWriter writer;
    writer.setVideoParams(kWidth, kHeight, kWidth, kHeight, 10);
    writer.setAudioInput(2, kRate);
    QVERIFY(writer.init(path));
    QVERIFY(writer.addVideoStream());
    QVERIFY(writer.addAudioStream());
    // The header may still sit in a buffer; the loss shows at the latest
    // when the file is finished.
    if (writer.writeHead()) {
        writeThreeSeconds(writer, 2, true);
        QVERIFY(!writer.writeEnd());
    }
    writer.close();
}

void TestVideoWriter::refusesStepsOutOfOrder()
{
    TQVideoWriter writer;
    const QByteArray pcm = TestMedia::Sine().next(1024);
    const auto *samples = reinterpret_cast<const uint8_t *>(pcm.constData());
    // Nothing is set up yet.
    QCOMPARE(writer.encodeAudio(samples, 0), -1);
    QVERIFY(!writer.addVideoStream());
    QVERIFY(!writer.writeHead());
    QVERIFY(!writer.writeEnd());
    // A name whose container nobody knows.
    QVERIFY(!writer.init(m_dir.filePath("board.nosuchformat")));

    writer.setVideoParams(kWidth, kHeight, kWidth, kHeight, 10);
    QVERIFY(writer.init(m_dir.filePath("order.mp4")));
    QVERIFY(writer.addVideoStream());
    // No audio stream: audio is refused while video goes on.
    QCOMPARE(writer.encodeAudio(samples, 0), -1);
    QVERIFY(!writer.writeEnd()); // no header, no open file
    // A folder that does not exist: no file to open.
    QVERIFY(writer.init(m_dir.filePath("missing/order.mp4")));
    QVERIFY(writer.addVideoStream());
    QVERIFY(!writer.writeHead());
    writer.close();
}

QTEST_GUILESS_MAIN(TestVideoWriter)
#include "tst_videowriter.moc"
