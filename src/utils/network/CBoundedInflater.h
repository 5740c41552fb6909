#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Unpacks a gzip or zlib stream as its pieces arrive, to no more than a bound
// of bytes in all: a small body that would unpack to gigabytes stops at the
// bound instead of taking the memory. A body packed more than once is
// unpacked layer by layer, each within the bound. One stream per inflater;
// any thread.
class CBoundedInflater
{
public:
    // What one call hands on at a time, at most.
    static constexpr int kPieceBytes = 64 * 1024;
    // Takes `size` unpacked bytes; false stops the unpacking.
    using Sink = std::function<bool(const char *data, int size)>;

    // The packings a request says it takes: those an inflater unpacks.
    static constexpr const char *kAcceptEncoding = "gzip, deflate";
    // The most packings one body may have on top of each other.
    static constexpr int kMaxLayers = 4;
    // The most entries a list of codings may have, "identity" too.
    static constexpr int kMaxListed = 16;
    // An inflater for a body of that Content-Encoding (a list of codings in
    // the order they were applied; "identity" counts for none), bounded to
    // `maxBytes`; none for a body sent unpacked. A coding that was not asked
    // for, more than kMaxLayers codings or more than kMaxListed entries give
    // an inflater that has failed already: its problem() says so and it
    // takes nothing. The list is read in place and judged before any layer
    // exists: however long, it costs no memory.
    static std::unique_ptr<CBoundedInflater> forContentEncoding(const QByteArray &contentEncoding, qint64 maxBytes);

    // Undoes `layers` packings of gzip or zlib; more than kMaxLayers fails
    // at once, with none made.
    explicit CBoundedInflater(qint64 maxBytes, int layers = 1);
    ~CBoundedInflater();
    CBoundedInflater(const CBoundedInflater &) = delete;
    CBoundedInflater &operator=(const CBoundedInflater &) = delete;

    // Unpacks `input` and hands the result to `sink` piece by piece. False
    // when the input is no such stream, when it unpacks past the bound or
    // when the sink refuses; problem() says which, and the inflater takes
    // nothing more.
    bool feed(const QByteArray &input, const Sink &sink);
    // Whether the stream has ended (the last of its members), in every layer.
    bool atEnd() const;
    qint64 unpackedBytes() const { return m_unpacked; }
    QString problem() const { return m_problem; }

private:
    struct Layer;
    bool fail(const QString &problem);
    // Unpacks one layer; its output goes to the next layer, the last
    // layer's to the sink.
    bool feedLayer(size_t index, const char *input, int size, const Sink &sink);

    std::vector<std::unique_ptr<Layer>> m_layers; // the last packing first
    qint64 m_maxBytes;
    qint64 m_unpacked = 0;
    QString m_problem;
};
