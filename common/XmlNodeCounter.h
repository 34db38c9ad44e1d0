#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>

// Counts the nodes of an XML file as XmlFileReader::readToEnd does (start elements and texts that are
// not only white space; CDATA sections always), at a fraction of its cost: it only looks for the
// markup, never checks it, so the count is exact for a file the reader accepts and merely some number
// for one it refuses. Any input, however damaged, is counted to its end without reading past a piece.
// The bytes are fed piece by piece, split anywhere.
class XmlNodeCounter
{
public:
    void feed(std::string_view piece);
    qint64 count() const { return m_count; }

    // The nodes of the file fileName, read in pieces; none when its encoding may hide markup bytes
    // (UTF-16 and the like): the reader must count those. Throws Exception naming the file when it
    // cannot be read or its encoding cannot be decoded, as XmlFileReader does.
    static std::optional<qint64> countFile(const QString &fileName);

private:
    enum class State {
        ByteOrderMark, // at the start: a UTF-8 byte order mark is passed over, as the reader does
        Content,       // between markup; m_textCounted when the current text has counted already
        Open,          // after '<'
        Bang,          // after "<!", matching m_opener
        Instruction,   // up to "?>"
        Comment,       // up to "-->"
        CData,         // up to "]]>"
        DoctypeHead,   // up to '>', or '[' which opens the internal subset
        DoctypeSubset, // up to ']'
        DoctypeTail,   // up to '>'
        Tag,           // in a start tag: up to '=' (a value follows) or '>'
        ValueStart,    // after '=': up to the quote
        Value,         // up to m_quote
        EndTag,        // up to '>'
    };

    // Goes on in state from p; returns where it stopped (end, or the first byte of the next state).
    const char *step(const char *p, const char *end);
#ifdef __SSE2__
    // Goes on from p in Tag, ValueStart, Value or EndTag through start and end tags and the texts
    // between them, sixteen bytes at a time; returns where it stopped, p when it could not start.
    const char *plainMarkup(const char *p, const char *end);
#endif
    // Moves p on to the first '>' after needed bytes repeated ("?>", "-->", "]]>"), counting the run
    // of them in m_matched across pieces; true when that '>' was reached, p then after it.
    bool closeAfter(const char *&p, const char *end, char repeated, int needed);

    State m_state = State::ByteOrderMark;
    qint64 m_count = 0;
    bool m_textCounted = false;
    int m_matched = 0;           // bytes of the byte order mark, of m_opener, or repeated terminator bytes
    const char *m_opener = nullptr; // what follows "<!": "--", "[CDATA[" or "DOCTYPE"
    char m_quote = 0;
};
