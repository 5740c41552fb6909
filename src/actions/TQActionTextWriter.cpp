/*
 * Builds one bracketed record in the caller's string, which serves as the buffer from the
 * constructor until close(). Each add() goes through separate() before its text is appended, while
 * append() extends the current element. The first fault found is kept and writing goes on, so
 * chained calls need no checks; close() then either ends the record or logs the fault and empties
 * the string.
 */
#include "actions/TQActionTextWriter.h"

#include "utils/log/CLog.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>

TQActionTextWriter::TQActionTextWriter(std::string &out)
    : m_out(out)
{
    m_out.assign(1, '[');
}

void TQActionTextWriter::separate()
{
    // A comma is judged only once another element follows. m_elements has not been raised yet, so
    // m_elements - 1 is the index of the element that held the comma: with two written, it names
    // element 1.
    if (m_commaInLast && m_fault.empty()) {
        m_soundLength = m_out.size();
        m_fault = "a \",\" in element " + std::to_string(m_elements - 1) + ", which is not the last";
    }
    m_commaInLast = false;
    if (!m_first)
        m_out += ',';
    m_first = false;
    ++m_elements;
}

size_t TQActionTextWriter::delimiterIn(std::string_view word, bool lastElement)
{
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == '[' || c == ']' || c == '>' || c < 0x20 || c == 0x7f || (c == ',' && !lastElement))
            return i;
    }
    return std::string_view::npos;
}

void TQActionTextWriter::refuse(std::string_view word, size_t at)
{
    // The first fault wins; later ones would overwrite the reason and the length to log.
    if (!m_fault.empty())
        return;
    m_soundLength = m_out.size();
    char code[8];
    std::snprintf(code, sizeof(code), "0x%02x", unsigned(static_cast<unsigned char>(word[at])));
    m_fault = "the delimiter " + std::string(code) + " at " + std::to_string(at) + " of element "
              + std::to_string(m_elements - 1);
}

void TQActionTextWriter::appendNumber(std::string &out, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error code needs no test.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, size_t(result.ptr - digits));
}

TQActionTextWriter &TQActionTextWriter::add(int value)
{
    return add(qint64(value));
}

TQActionTextWriter &TQActionTextWriter::add(qint64 value)
{
    separate();
    appendNumber(m_out, value);
    return *this;
}

TQActionTextWriter &TQActionTextWriter::add(std::string_view word)
{
    separate();
    // Whether another element follows is unknown here, so the word is tested as the last one and a
    // comma is only remembered for separate() or append().
    const size_t at = delimiterIn(word, true);
    if (at != std::string_view::npos)
        refuse(word, at);
    else
        m_commaInLast = word.find(',') != std::string_view::npos;
    m_out.append(word);
    return *this;
}

TQActionTextWriter &TQActionTextWriter::addBase64(std::string_view text)
{
    // fromRawData does not copy, so text must stay alive until toBase64() has run. The Base64
    // alphabet contains no record delimiter.
    const QByteArray encoded = QByteArray::fromRawData(text.data(), int(text.size())).toBase64();
    return add(std::string_view(encoded.constData(), size_t(encoded.size())));
}

TQActionTextWriter &TQActionTextWriter::append(std::string_view raw)
{
    // Whatever follows ends the element that held a ",".
    if (m_commaInLast && !raw.empty() && m_fault.empty()) {
        m_soundLength = m_out.size();
        m_fault = "a \",\" in element " + std::to_string(m_elements - 1) + ", which is not the last";
    }
    m_commaInLast = false;
    m_out.append(raw);
    return *this;
}

void TQActionTextWriter::close()
{
    if (m_fault.empty()) {
        m_out += ']';
        return;
    }
    // Only what was written before the faulty element is logged: it is sound.
    CLog::error(QStringLiteral("record %1... refused: %2")
                    .arg(QString::fromUtf8(m_out.data(), int(std::min<size_t>(m_soundLength, 40))),
                         QString::fromStdString(m_fault)),
                QStringLiteral("TQActionTextWriter::close "));
    m_out.clear();
}
