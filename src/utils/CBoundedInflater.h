#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Unpacks a gzip or zlib stream as its pieces arrive, to no more than a bound
// of bytes in all: a small body that would unpack to gigabytes stops at the
// bound instead of taking the memory. One stream per inflater; any thread.
class CBoundedInflater
{
public:
    // What one call hands on at a time, at most.
    static constexpr int kPieceBytes = 64 * 1024;
    // Takes `size` unpacked bytes; false stops the unpacking.
    using Sink = std::function<bool(const char *data, int size)>;

    // The packings a request says it takes: those an inflater unpacks.
    static constexpr const char *kAcceptEncoding = "gzip, deflate";
    // An inflater for a body of that Content-Encoding, bounded to
    // `maxBytes`; none for a body sent unpacked.
    static std::unique_ptr<CBoundedInflater> forContentEncoding(const QByteArray &contentEncoding, qint64 maxBytes);

    explicit CBoundedInflater(qint64 maxBytes);
    ~CBoundedInflater();
    CBoundedInflater(const CBoundedInflater &) = delete;
    CBoundedInflater &operator=(const CBoundedInflater &) = delete;

    // Unpacks `input` and hands the result to `sink` piece by piece. False
    // when the input is no such stream, when it unpacks past the bound or
    // when the sink refuses; problem() says which, and the inflater takes
    // nothing more.
    bool feed(const QByteArray &input, const Sink &sink);
    // Whether the stream has ended (the last of its members).
    bool atEnd() const { return m_atEnd; }
    qint64 unpackedBytes() const { return m_unpacked; }
    QString problem() const { return m_problem; }

private:
    struct Stream;
    bool fail(const QString &problem);

    std::unique_ptr<Stream> m_stream;
    qint64 m_maxBytes;
    qint64 m_unpacked = 0;
    bool m_atEnd = false;
    QString m_problem;
};
