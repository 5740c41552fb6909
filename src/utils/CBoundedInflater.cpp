/*
 * Drives zlib over each input piece through a fixed buffer and counts the output over the whole
 * life of the object, not per call. The constructor opens the zlib state, feed() carries it from
 * call to call, and the destructor releases it. A recorded problem is what makes a failure final,
 * since feed() tests it first.
 */
#include "utils/CBoundedInflater.h"

#include <zlib.h>

struct CBoundedInflater::Stream
{
    // Zeroed, so zlib finds null allocator hooks and uses its own.
    z_stream z{};
    bool open = false;
};

CBoundedInflater::CBoundedInflater(qint64 maxBytes)
    : m_stream(std::make_unique<Stream>())
    , m_maxBytes(maxBytes)
{
    // 32 added to the window bits: a gzip or a zlib header, told apart by itself.
    m_stream->open = inflateInit2(&m_stream->z, 15 + 32) == Z_OK;
    if (!m_stream->open)
        m_problem = QStringLiteral("no inflater");
}

std::unique_ptr<CBoundedInflater> CBoundedInflater::forContentEncoding(const QByteArray &contentEncoding,
                                                                      qint64 maxBytes)
{
    const QByteArray coding = contentEncoding.trimmed().toLower();
    if (coding == "gzip" || coding == "x-gzip" || coding == "deflate")
        return std::make_unique<CBoundedInflater>(maxBytes);
    return nullptr;
}

CBoundedInflater::~CBoundedInflater()
{
    if (m_stream->open)
        inflateEnd(&m_stream->z);
}

bool CBoundedInflater::fail(const QString &problem)
{
    m_problem = problem;
    return false;
}

bool CBoundedInflater::feed(const QByteArray &input, const Sink &sink)
{
    if (!m_problem.isEmpty())
        return false;
    z_stream &z = m_stream->z;
    // The cast only suits zlib's pointer type; inflate() reads the input without changing it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    char piece[kPieceBytes];
    for (;;) {
        if (m_atEnd) {
            if (z.avail_in == 0)
                break;
            // Another member of a gzip file follows the one that ended.
            if (inflateReset(&z) != Z_OK)
                return fail(QStringLiteral("no inflater"));
            m_atEnd = false;
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = sizeof(piece);
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return fail(QStringLiteral("not a compressed stream: %1").arg(QString::fromLatin1(z.msg ? z.msg : "")));
        const int produced = int(sizeof(piece) - z.avail_out);
        // Checked before the sink sees the piece. With a bound of 100000, a first piece of 65536
        // leaves 34464; a second piece of 65536 fails and is not handed on.
        if (produced > m_maxBytes - m_unpacked)
            return fail(QStringLiteral("unpacks to over %1 bytes").arg(m_maxBytes));
        m_unpacked += produced;
        if (produced > 0 && !sink(piece, produced))
            return fail(QStringLiteral("the unpacked bytes were not taken"));
        m_atEnd = status == Z_STREAM_END;
        // A full piece may leave more inside the inflater, even without input.
        if (z.avail_in == 0 && z.avail_out > 0)
            break;
        // No progress was possible, so another round would repeat forever; the next feed() brings
        // more input.
        if (status == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}
