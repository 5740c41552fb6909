#include "actions/drawing/TQDrawingActionLine.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionTextWriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <type_traits>
#include <typeinfo>

void TQDrawingActionLine::toString(std::string &out) const
{
    TQActionTextWriter writer(out);
    writer.add(drawingIndex).add(type).add(materialId).add(pageIndex).add(topOffset).add(secondOffset)
        .add(canvasWidth).add(canvasHeight).add(brush.width).add(brush.typeElement()).addFlag(brush.eraserElement())
        .add(senderId).addFlag(straight).add(strokeId).add(brushColorToActionText(brush.colour, alphaFlag == 1))
        .add(alphaFlag);
    out += ',';
    for (size_t i = 0; i < points.size(); ++i) {
        out += i == 0 ? "(" : ",(";
        TQActionTextWriter::appendNumber(out, points[i].x);
        out += ',';
        TQActionTextWriter::appendNumber(out, points[i].y);
        out += ',';
        TQActionTextWriter::appendNumber(out, points[i].cid);
        out += ')';
    }
    writer.close();
}

namespace {

// Index of the "(" of the first ",(" whose "(" is at or after from; npos when none.
size_t pointOpenFrom(std::string_view text, size_t from)
{
    // Usually the next point opens right there.
    if (from < text.size() && text[from] == '(' && from > 0 && text[from - 1] == ',')
        return from;
    if (from + 1 < text.size() && text[from] == ',' && text[from + 1] == '(')
        return from + 1;
    while (from < text.size()) {
        const void *hit = std::memchr(text.data() + from, '(', text.size() - from);
        if (!hit)
            return std::string_view::npos;
        const size_t at = size_t(static_cast<const char *>(hit) - text.data());
        if (at > 0 && text[at - 1] == ',')
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// Whether the size bytes at a and b are the same. The memo's parts are a
// few dozen bytes: compared eight at a time in place, without a library call.
inline bool sameBytes(const char *a, const char *b, size_t size)
{
    if (size < 8)
        return std::memcmp(a, b, size) == 0;
    quint64 x;
    quint64 y;
    for (size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + size - 8, 8);
    std::memcpy(&y, b + size - 8, 8);
    return x == y;
}

// TQActionFields::readPlainInt32, for a text whose last byte is no digit
// (closed): a run of digits then ends inside the text, and its digits are
// read without a test of the end each.
inline bool readPointNumber(const char **cursor, const char *end, bool closed, char stop, int *value)
{
    if (!closed)
        return TQActionFields::readPlainInt32(cursor, end, stop, value);
    const char *at = *cursor;
    if (at < end && *at == '-')
        ++at;
    if (at == end)
        return false;
    const bool negative = at != *cursor;
    const char *const digits = at;
    quint64 magnitude = 0;
    for (unsigned digit; (digit = unsigned(*at) - unsigned('0')) <= 9; ++at)
        magnitude = magnitude * 10 + digit;
    // A run of more than ten digits is refused before its value counts.
    if (at == digits || at - digits > 10 || magnitude > (negative ? 2147483648ULL : 2147483647ULL) || *at != stop)
        return false;
    *value = negative ? int(-qint64(magnitude)) : int(magnitude);
    *cursor = at + 1;
    return true;
}

// A point piece under the full rules: without its last character, split at
// "," with at least three elements, the first three numeric.
bool pointFromPiece(std::string_view piece, TQPointW *point)
{
    if (!piece.empty())
        piece.remove_suffix(1);
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = piece.find(',');
        if (comma == std::string_view::npos && i < 2)
            return false;
        if (!TQActionFields::parseInt32(piece.substr(0, comma), &values[i]))
            return false;
        if (comma != std::string_view::npos)
            piece.remove_prefix(comma + 1);
    }
    *point = TQPointW(values[0], values[1], values[2]);
    return true;
}

// The points of a line as they are read: the first few stay on the stack,
// so that a short line allocates once, for exactly its points, without
// counting them first.
class PointCollector
{
public:
    explicit PointCollector(std::string_view text)
        : m_text(text)
    {
    }

    // A new point, whose "(" is at open in the text.
    TQPointW &add(size_t open)
    {
        if (m_spilled)
            return m_points.emplace_back();
        if (m_count < kOnStack)
            return *new (m_onStack + m_count++ * sizeof(TQPointW)) TQPointW;
        return spill(open);
    }
    size_t size() const { return m_spilled ? m_points.size() : m_count; }
    // Hands the points to the line's own list, which is empty: made there
    // in place rather than through a list returned and moved again.
    void moveInto(std::vector<TQPointW> &target)
    {
        if (m_spilled)
            target.swap(m_points);
        else
            target.assign(onStack(), onStack() + m_count);
    }

private:
    // The first point past the stack's: the points move to the vector.
    Q_DECL_COLD_FUNCTION TQPointW &spill(size_t open)
    {
        // Every point opens with "(": room for this one and all after it.
        m_points.reserve(m_count + countOf(m_text.substr(open), '('));
        m_points.assign(onStack(), onStack() + m_count);
        m_spilled = true;
        return m_points.emplace_back();
    }

    static constexpr size_t kOnStack = 4;
    static_assert(std::is_trivially_destructible_v<TQPointW>, "the points on the stack are never destroyed");

    // The points made on the stack so far (left uninitialised until used:
    // clearing them would cost a short line more than reading it).
    const TQPointW *onStack() const { return std::launder(reinterpret_cast<const TQPointW *>(m_onStack)); }

    std::string_view m_text;
    alignas(TQPointW) unsigned char m_onStack[kOnStack * sizeof(TQPointW)];
    size_t m_count = 0;
    bool m_spilled = false;
    std::vector<TQPointW> m_points;
};

} // namespace

TQDrawingActionLine *TQDrawingActionLine::lineFromString(std::string text)
{
    return lineFromText(text);
}

TQDrawingActionLine *TQDrawingActionLine::lineFromText(std::string_view text, HeaderMemo *memo)
{
    // Elements 0-15 of the text split at ",", each read once as a number:
    // elements 2-13 must be numbers, the others read 0 when they are not (14
    // is the colour). Only whether there are 15 or 16 elements matters; the
    // points are read from the pieces after each ",(".
    // Only the first `count` entries are ever read: nothing to clear first.
    const char *fieldStart[16];
    const char *fieldEnd[16];
    int values[16];
    int count = 0;
    // The first ",(" opens the first element after element 0 that starts with
    // "(" (a "(" inside an element follows no ","); a plain number does not.
    size_t open = std::string_view::npos;
    const char *const end = text.data() + text.size();
    // Which parts of the header were read here rather than taken from the memo.
    bool readMiddle = false;
    bool readTail = false;
    for (const char *at = text.data(); count < 16; ++at) {
        // Elements that repeat the memo's bytes (and end where they did) read
        // as they did: their values are taken, and the positions of 1-12 are
        // never needed after this loop.
        if (memo && count == 1 && !memo->middle.empty() && size_t(end - at) >= memo->middle.size()
            && sameBytes(at, memo->middle.data(), memo->middle.size())) {
            std::copy(std::begin(memo->middleValues), std::end(memo->middleValues), values + 1);
            count = 13;
            at += memo->middle.size() - 1; // on the "," after element 12
            continue;
        }
        if (memo && count == 14 && !memo->tail.empty() && size_t(end - at) >= memo->tail.size()
            && sameBytes(at, memo->tail.data(), memo->tail.size())
            && (at + memo->tail.size() == end || at[memo->tail.size()] == ',')) {
            fieldStart[14] = at;
            fieldEnd[14] = at + memo->colourLength;
            fieldStart[15] = fieldEnd[14] + 1;
            fieldEnd[15] = at + memo->tail.size();
            values[14] = 0;
            values[15] = memo->alphaValue;
            count = 16;
            break;
        }
        readMiddle |= count == 1;
        readTail |= count == 14;
        const char *const start = at;
        int value = 0;
        bool numeric = TQActionFields::readPlainInt32(&at, end, ',', &value);
        if (numeric) {
            --at; // back on the ","
        } else {
            at = start;
            while (at < end && *at != ',')
                ++at;
            numeric = count != 14 && TQActionFields::parseInt32(std::string_view(start, size_t(at - start)), &value);
            if (count >= 1 && open == std::string_view::npos && at > start && *start == '(')
                open = size_t(start - text.data());
        }
        if (!numeric && count >= 2 && count <= 13)
            return nullptr;
        fieldStart[count] = start;
        fieldEnd[count] = at;
        values[count++] = numeric ? value : 0;
        if (at == end)
            break;
    }
    if (count < 15)
        return nullptr;

    // Where the first element that opens a point lies, if one of those read above does.
    const size_t headerOpen = open;
    PointCollector points(text);
    // When none of the elements read above opens the points, they lie beyond them.
    if (open == std::string_view::npos)
        open = pointOpenFrom(text, size_t(fieldEnd[count - 1] - text.data()));
    const bool closed = unsigned(text.back()) - unsigned('0') > 9;
    while (open != std::string_view::npos) {
        const size_t start = open + 1;
        // The form we write, "x,y,cid)" followed by ",(" or the end, read in
        // place; anything else goes by the full rules below.
        const char *cursor = text.data() + start;
        int x = 0;
        int y = 0;
        int cid = 0;
        // The third number is nearly always "0": a number of its own is
        // read only when it is not.
        const auto readCid = [&cursor, end, closed, &cid] {
            if (end - cursor >= 2 && cursor[0] == '0' && cursor[1] == ')') {
                cursor += 2;
                return true;
            }
            return readPointNumber(&cursor, end, closed, ')', &cid);
        };
        if (readPointNumber(&cursor, end, closed, ',', &x) && readPointNumber(&cursor, end, closed, ',', &y) && readCid()) {
            const bool last = cursor == end;
            if (last || (cursor + 1 < end && cursor[0] == ',' && cursor[1] == '(')) {
                TQPointW &point = points.add(open);
                point.x = x;
                point.y = y;
                point.cid = cid;
                if (last)
                    break;
                open = size_t(cursor + 1 - text.data());
                continue;
            }
        }
        const size_t next = pointOpenFrom(text, start + 1);
        const size_t pieceEnd = next == std::string_view::npos ? text.size() : next - 1;
        TQPointW point;
        if (!pointFromPiece(text.substr(start, pieceEnd - start), &point))
            return nullptr;
        points.add(open) = point;
        open = next;
    }
    if (points.size() < 2)
        return nullptr;

    auto *line = new TQDrawingActionLine;
    line->drawingIndex = values[0];
    line->materialId = values[2];
    line->pageIndex = values[3];
    line->topOffset = values[4];
    line->secondOffset = values[5];
    line->canvasWidth = values[6];
    line->canvasHeight = values[7];
    // The brush comes from elements 8-10 and 14: the memo's when both parts
    // of the header were its own.
    if (memo && !readMiddle && !readTail && memo->brushMatches)
        line->brush = memo->brush;
    else
        line->brush = TQBrushStyle(brushTypeFromText(values[9], values[10] != 0),
                                   brushColorFromRgbaString(std::string_view(fieldStart[14], size_t(fieldEnd[14] - fieldStart[14]))),
                                   brushWidthFromText(values[8]), 0);
    line->senderId = values[11];
    line->straight = values[12] == 1;
    line->strokeId = values[13];
    // Texts written without the alpha flag have their first point here.
    if (count >= 16 && (fieldEnd[15] == fieldStart[15] || *fieldStart[15] != '('))
        line->alphaFlag = values[15];
    points.moveInto(line->points);
    if (memo) {
        // Kept only for headers whose elements hold no point: a later line
        // that repeats them then reads its points from the same place on.
        const auto holdsNoPoint = [headerOpen, &text](const char *elementEnd) {
            return headerOpen == std::string_view::npos || headerOpen > size_t(elementEnd - text.data());
        };
        bool middleKept = !readMiddle;
        bool tailKept = !readTail;
        if (readMiddle && holdsNoPoint(fieldEnd[12])) {
            memo->middle = std::string_view(fieldStart[1], size_t(fieldEnd[12] + 1 - fieldStart[1]));
            std::copy(values + 1, values + 13, std::begin(memo->middleValues));
            middleKept = true;
        }
        if (readTail && count >= 16 && holdsNoPoint(fieldEnd[15])) {
            memo->tail = std::string_view(fieldStart[14], size_t(fieldEnd[15] - fieldStart[14]));
            memo->colourLength = size_t(fieldEnd[14] - fieldStart[14]);
            memo->alphaValue = values[15];
            tailKept = true;
        }
        // The brush stands for the memo's header only while both parts are this line's.
        memo->brush = line->brush;
        memo->brushMatches = middleKept && tailKept;
    }
    return line;
}

TQDrawingAction *TQDrawingActionLine::mergeWith(const TQDrawingAction *next) const
{
    if (!next || typeid(*next) != typeid(TQDrawingActionLine))
        return nullptr;
    const auto *following = static_cast<const TQDrawingActionLine *>(next);
    if (points.empty() || following->points.empty() || following->strokeId != strokeId
        || points.size() + following->points.size() > size_t(kMaxMergedPoints))
        return nullptr;

    auto *merged = new TQDrawingActionLine;
    merged->startMergeFrom(*this);
    merged->publish = publish;
    merged->topOffset = topOffset;
    merged->secondOffset = secondOffset;
    merged->canvasWidth = canvasWidth;
    merged->canvasHeight = canvasHeight;
    merged->brush = TQBrushStyle(brush.type, brush.colour, brush.width, 0);
    merged->straight = straight;
    merged->strokeId = strokeId;
    merged->senderId = senderId;
    merged->alphaFlag = alphaFlag;

    // A piece starts where the last one ended: per outline side, the next
    // piece's first point repeats this piece's last point of that side when
    // they share x and y. Every copy of such a repeat is left out.
    std::map<int, const TQPointW *> repeats;
    for (const TQPointW &point : following->points) {
        if (repeats.count(point.cid))
            continue;
        const TQPointW *candidate = nullptr;
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            if (it->cid == point.cid) {
                if (it->x == point.x && it->y == point.y)
                    candidate = &point;
                break;
            }
        }
        repeats.emplace(point.cid, candidate);
    }
    merged->points = points;
    for (const TQPointW &point : following->points) {
        const auto it = repeats.find(point.cid);
        if (it->second && it->second->samePlace(point))
            continue;
        merged->points.push_back(point);
    }
    return merged;
}

void TQDrawingActionLine::translate(int dx, int dy)
{
    for (TQPointW &point : points) {
        point.x += dx;
        point.y += dy;
    }
}
