#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>

// Writes one record text: "[" + elements joined by "," + "]". Numbers are
// decimal without padding; words go in unchanged (no quoting or escaping).
// Because nothing is escaped, a word that holds a delimiter of the record
// grammar would end its element or its record early at every receiver, and
// what follows would read as elements or records of its own. Such a record
// is refused: close() leaves out empty (senders skip an empty text) and logs
// why.
//
//     TQActionTextWriter(out).add(-1).add(type).add(target).close();
class TQActionTextWriter
{
public:
    // Starts the text in out, replacing what it held.
    explicit TQActionTextWriter(std::string &out);

    TQActionTextWriter &add(int value);
    TQActionTextWriter &add(qint64 value);
    TQActionTextWriter &add(std::string_view word);
    TQActionTextWriter &add(const char *word) { return add(std::string_view(word)); }
    TQActionTextWriter &add(const std::string &word) { return add(std::string_view(word)); }
    // Free text that may hold separators: the Base64 of its UTF-8 bytes.
    TQActionTextWriter &addBase64(std::string_view text);
    // A flag is written 1 or 0.
    TQActionTextWriter &addFlag(bool value) { return add(value ? 1 : 0); }
    // Appends text as it is, with no separator before it.
    TQActionTextWriter &append(std::string_view raw);
    // Closes the bracket.
    void close();

    // Appends value in decimal to out.
    static void appendNumber(std::string &out, qint64 value);

    // Where word breaks the record grammar as one element written raw: the
    // position of its first "[", "]", ">", line break or other control
    // character, or of its first "," unless the word is the record's last
    // element (receivers read the last element to the record's end); npos
    // when the word may stand there.
    static size_t delimiterIn(std::string_view word, bool lastElement);
    // A text from outside (an address, a name, a file name) that may stand as
    // any element of any record.
    static bool isRecordWord(std::string_view word) { return delimiterIn(word, false) == std::string_view::npos; }

private:
    void separate();
    void refuse(std::string_view word, size_t at);

    std::string &m_out;
    bool m_first = true;
    int m_elements = 0;
    // A "," is fine only in the last element: the element that held one
    // must not be followed by another.
    bool m_commaInLast = false;
    // Why the record is refused (for the log), empty while it is sound, and
    // how much of out was written before the faulty element.
    std::string m_fault;
    size_t m_soundLength = 0;
};
