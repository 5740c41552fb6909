#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

// Generated media for the recording's tests, and what FFmpeg finds in the
// files written from it: its own tools (Debian's ffprobe and ffmpeg), or its
// libraries in this process where a test reads a file many times.
namespace TestMedia {

// The colour of generated board picture `index`: a different one per index.
QColor pictureColour(int index);
// A BGRA picture of one colour, 4 bytes a pixel, as the board queue holds it.
QByteArray boardPicture(int width, int height, int index);

// A 1 kHz sine as 16-bit interleaved PCM, continuous across calls.
class Sine
{
public:
    explicit Sine(int channels = 2, int sampleRate = 48000, double frequency = 1000.0)
        : mChannels(channels), mRate(sampleRate), mFrequency(frequency)
    {
    }
    QByteArray next(int samples);
    int channels() const { return mChannels; }

private:
    int mChannels;
    int mRate;
    double mFrequency;
    qint64 mPosition = 0;
};

struct Stream
{
    QString type;  // "video" or "audio"
    QString codec; // "h264", "aac"
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
};

struct Probe
{
    bool ok = false;      // ffprobe read the file without an error
    QString formatName;   // "mov,mp4,m4a,3gp,3g2,mj2", "flv"
    double duration = 0;  // seconds
    QList<Stream> streams;
    QString error;        // ffprobe's complaint
    const Stream *stream(const QString &type) const;
};

// A playable MP4 of exactly `size` bytes (at least 2048): three small
// pictures, then a padding box holding `tag` so that files differ.
QByteArray smallRecording(int size, const QByteArray &tag);

// Writes an MP4 of FFmpeg's moving test picture (lavfi testsrc2, H.264,
// 25 frames a second, no sound) of `durationMs` to `path`; false when
// ffmpeg failed. The picture's clock shows the time of each frame.
bool writeTestVideo(const QString &path, int durationMs, int width = 320, int height = 200);

// A mono 16-bit PCM WAV of a 440 Hz tone of exactly `durationMs`, written by
// hand (8000 samples a second); false when it could not be written.
bool writeTestWav(const QString &path, int durationMs);

// Whether ffprobe and ffmpeg can be run.
bool toolsAvailable();
Probe probe(const QString &path);
// Presentation times in seconds of the packets of the first stream of that
// type ("v" or "a"), in file order.
QList<double> packetTimes(const QString &path, const QString &type);
// Every picture and sound packet, in file order (the order a server got them
// in, for a recording): its kind ("v" or "a") and presentation time.
struct Packet
{
    QString type;
    double time = 0; // seconds
};
QList<Packet> packetsInOrder(const QString &path);
// Where the first stream of a type ("v" or "a") begins and ends, in
// seconds, read with FFmpeg's demuxer (avformat): its first packet's time,
// and the latest packet time plus that packet's duration.
struct Span
{
    bool ok = false; // the file opened and holds such a stream
    double start = 0;
    double end = 0;
    int packets = 0;
};
Span streamSpan(const QString &path, const QString &type);

// The mean colour of decoded video frame `index` (0-based); invalid when
// there is no such frame.
QColor frameMean(const QString &path, int index);
// The first channel of the decoded audio, and how many channels there were.
QVector<qint16> audioChannel(const QString &path, int *channels = nullptr);
// The frequency of a tone, from its rising zero crossings.
double toneFrequency(const QVector<qint16> &samples, int sampleRate);

} // namespace TestMedia
