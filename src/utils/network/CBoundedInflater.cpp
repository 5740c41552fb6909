#include "utils/network/CBoundedInflater.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

struct CBoundedInflater::Layer
{
    z_stream z{};
    bool open = false;
    bool atEnd = false;
    qint64 produced = 0;
    // Where this layer's output waits for the next layer (or the sink).
    std::vector<char> piece = std::vector<char>(kPieceBytes);
};

CBoundedInflater::CBoundedInflater(qint64 maxBytes, int layers)
    : m_maxBytes(maxBytes)
{
    // Each layer holds an inflater and a piece: more than the bound are
    // refused before any exists.
    if (layers > kMaxLayers) {
        m_problem = QStringLiteral("packed more than %1 times over").arg(kMaxLayers);
        return;
    }
    for (int i = 0; i < layers; ++i) {
        auto layer = std::make_unique<Layer>();
        // 32 added to the window bits: a gzip or a zlib header, told apart by itself.
        layer->open = inflateInit2(&layer->z, 15 + 32) == Z_OK;
        if (!layer->open)
            m_problem = QStringLiteral("no inflater");
        m_layers.push_back(std::move(layer));
    }
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::unique_ptr<CBoundedInflater> CBoundedInflater::forContentEncoding(const QByteArray &contentEncoding,
                                                                      qint64 maxBytes)
{
    // The codings in the order they were applied, the last one undone first;
    // "identity" changes nothing. The list comes from outside and may be long
    // (a header of thousands of codings): it is read in place, nothing is
    // made for its entries, and the reading stops at the first entry that
    // fails it.
    int layers = 0;
    int listed = 0;
    QByteArray refused;
    const char *const end = contentEncoding.constData() + contentEncoding.size();
    for (const char *at = contentEncoding.constData();
         at < end && refused.isEmpty() && layers <= kMaxLayers && listed <= kMaxListed;) {
        const char *comma = std::find(at, end, ',');
        const char *first = at;
        const char *last = comma;
        at = comma == end ? end : comma + 1;
        ++listed;
        while (first < last && isBlank(*first))
            ++first;
        while (last > first && isBlank(last[-1]))
            --last;
        const QByteArray coding = QByteArray::fromRawData(first, int(last - first));
        const auto is = [&coding](const char *name) { return coding.compare(name, Qt::CaseInsensitive) == 0; };
        if (coding.isEmpty() || is("identity"))
            continue;
        if (is("gzip") || is("x-gzip") || is("deflate"))
            ++layers;
        else
            refused = QByteArray(first, int(std::min<ptrdiff_t>(last - first, 64))).toLower(); // quoted in the problem
    }
    if (layers == 0 && refused.isEmpty() && listed <= kMaxListed)
        return nullptr;
    // A body packed in a way this side cannot undo would be taken for the
    // file itself: it gets an inflater that refuses it before any byte.
    const bool usable = refused.isEmpty() && listed <= kMaxListed;
    std::unique_ptr<CBoundedInflater> inflater(new CBoundedInflater(maxBytes, usable ? layers : 0));
    if (!refused.isEmpty())
        inflater->m_problem = QStringLiteral("packed as \"%1\", which was not asked for").arg(QString::fromLatin1(refused));
    else if (listed > kMaxListed)
        inflater->m_problem = QStringLiteral("more than %1 codings listed").arg(kMaxListed);
    return inflater;
}

CBoundedInflater::~CBoundedInflater()
{
    for (auto &layer : m_layers)
        if (layer->open)
            inflateEnd(&layer->z);
}

bool CBoundedInflater::atEnd() const
{
    for (const auto &layer : m_layers)
        if (!layer->atEnd)
            return false;
    return !m_layers.empty();
}

bool CBoundedInflater::fail(const QString &problem)
{
    m_problem = problem;
    return false;
}

bool CBoundedInflater::feed(const QByteArray &input, const Sink &sink)
{
    if (!m_problem.isEmpty() || m_layers.empty())
        return false;
    return feedLayer(0, input.constData(), input.size(), sink);
}

bool CBoundedInflater::feedLayer(size_t index, const char *input, int size, const Sink &sink)
{
    Layer &layer = *m_layers[index];
    const bool last = index + 1 == m_layers.size();
    z_stream &z = layer.z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
    z.avail_in = uInt(size);
    char *piece = layer.piece.data();
    for (;;) {
        if (layer.atEnd) {
            if (z.avail_in == 0)
                break;
            // Another member of a gzip file follows the one that ended.
            if (inflateReset(&z) != Z_OK)
                return fail(QStringLiteral("no inflater"));
            layer.atEnd = false;
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = uInt(kPieceBytes);
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return fail(QStringLiteral("not a compressed stream: %1").arg(QString::fromLatin1(z.msg ? z.msg : "")));
        const int produced = int(kPieceBytes - z.avail_out);
        // Every layer is held to the bound: one packed within another
        // costs no more than the body may.
        if (produced > m_maxBytes - layer.produced)
            return fail(QStringLiteral("unpacks to over %1 bytes").arg(m_maxBytes));
        layer.produced += produced;
        if (last) {
            m_unpacked += produced;
            if (produced > 0 && !sink(piece, produced))
                return fail(QStringLiteral("the unpacked bytes were not taken"));
        } else if (produced > 0 && !feedLayer(index + 1, piece, produced, sink)) {
            return false;
        }
        layer.atEnd = status == Z_STREAM_END;
        // A full piece may leave more inside the inflater, even without input.
        if (z.avail_in == 0 && z.avail_out > 0)
            break;
        if (status == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}
