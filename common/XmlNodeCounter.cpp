#include "XmlNodeCounter.h"

#include "Exception.h"
#include "InputFile.h"
#include "XmlInputDecoder.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qint64 kPieceSize = 1 << 20;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char *find(const char *p, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(p, c, size_t(end - p)));
}

// The first a or b in [p, end), or end; eight bytes at a time, as tags are short.
const char *firstOf(const char *p, const char *end, char a, char b)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const std::uint64_t as = ones * static_cast<unsigned char>(a), bs = ones * static_cast<unsigned char>(b);
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ as, y = word ^ bs;
            // The lowest flagged byte is a match; flags above it may be borrows.
            const std::uint64_t found = ((x - ones) & ~x & highs) | ((y - ones) & ~y & highs);
            if (found)
                return p + (std::countr_zero(found) >> 3);
        }
    }
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p;
    return end;
}

} // namespace

void XmlNodeCounter::feed(std::string_view piece)
{
    const char *p = piece.data();
    const char *end = p + piece.size();
    while (p < end)
        p = step(p, end);
}

bool XmlNodeCounter::closeAfter(const char *&p, const char *end, char repeated, int needed)
{
    for (;;) {
        const char *close = find(p, end, '>');
        const char *stop = close ? close : end;
        int run = 0;
        for (const char *q = stop; q > p && run < needed && q[-1] == repeated; --q)
            ++run;
        // A run that fills all of [p, stop) goes on from the bytes before it (maybe in the last piece).
        if (run < needed && run == stop - p)
            run = std::min(needed, run + m_matched);
        if (!close) {
            m_matched = run;
            p = end;
            return false;
        }
        p = close + 1;
        if (run >= needed)
            return true;
        m_matched = 0;
    }
}

const char *XmlNodeCounter::step(const char *p, const char *end)
{
    switch (m_state) {
    case State::ByteOrderMark: {
        static constexpr char mark[] = "\xEF\xBB\xBF";
        while (p < end && m_matched < 3 && *p == mark[m_matched]) {
            ++m_matched;
            ++p;
        }
        if (m_matched == 3 || (p < end && m_matched == 0)) {
            m_state = State::Content;
        } else if (p < end) {
            // Part of a mark: text before the root, which the reader refuses.
            ++m_count;
            m_textCounted = true;
            m_state = State::Content;
        }
        return p;
    }
    case State::Content: {
        if (!m_textCounted) {
            while (p < end && isSpace(*p))
                ++p;
            if (p == end)
                return p;
            if (*p != '<') {
                ++m_count;
                m_textCounted = true;
            }
        }
        const char *open = *p == '<' ? p : find(p, end, '<');
        if (!open)
            return end;
        // Markup ends the text, even a comment that the text goes on after.
        m_textCounted = false;
        if (end - open >= 2 && open[1] != '?' && open[1] != '!' && open[1] != '/') {
            ++m_count; // a start tag, the most common markup: straight on
            m_state = State::Tag;
            return open + 1;
        }
        m_state = State::Open;
        return open + 1;
    }
    case State::Open:
        switch (*p) {
        case '?':
            m_state = State::Instruction;
            m_matched = 1; // "<?>" closes already
            return p + 1;
        case '/':
            m_state = State::EndTag;
            return p + 1;
        case '!':
            m_state = State::Bang;
            m_opener = nullptr;
            m_matched = 0;
            return p + 1;
        default:
            ++m_count;
            m_state = State::Tag;
            return p;
        }
    case State::Bang:
        if (!m_opener) {
            m_opener = *p == '-' ? "--" : *p == '[' ? "[CDATA[" : *p == 'D' ? "DOCTYPE" : nullptr;
            if (!m_opener) {
                m_state = State::EndTag; // "<!" opens no markup the reader takes: it refuses the file
                return p;
            }
        }
        for (; p < end && m_opener[m_matched] != 0; ++p, ++m_matched) {
            if (*p != m_opener[m_matched]) {
                // No markup the reader takes: it refuses the file.
                m_state = State::EndTag;
                return p;
            }
        }
        if (m_opener[m_matched] != 0)
            return p;
        if (m_opener[0] == '-') {
            m_state = State::Comment;
            m_matched = 2; // "<!-->" closes already
        } else if (m_opener[0] == '[') {
            ++m_count; // a CDATA section is a text, even an empty one
            m_state = State::CData;
            m_matched = 0;
        } else {
            m_state = State::DoctypeHead;
        }
        return p;
    case State::Instruction:
    case State::Comment:
    case State::CData: {
        const char repeated = m_state == State::Instruction ? '?' : m_state == State::Comment ? '-' : ']';
        if (closeAfter(p, end, repeated, repeated == '?' ? 1 : 2))
            m_state = State::Content;
        return p;
    }
    case State::DoctypeHead:
        for (; p < end; ++p) {
            if (*p == '>') {
                m_state = State::Content;
                return p + 1;
            }
            if (*p == '[') {
                m_state = State::DoctypeSubset;
                return p + 1;
            }
        }
        return p;
    case State::DoctypeSubset:
    case State::DoctypeTail:
    case State::EndTag:
    case State::Value: {
#ifdef __SSE2__
        if (m_state == State::EndTag || m_state == State::Value) {
            if (const char *on = plainMarkup(p, end); on != p)
                return on;
        }
#endif
        const char wanted = m_state == State::DoctypeSubset ? ']' : m_state == State::Value ? m_quote : '>';
        const char *found = find(p, end, wanted);
        if (!found)
            return end;
        m_state = m_state == State::DoctypeSubset ? State::DoctypeTail : m_state == State::Value ? State::Tag : State::Content;
        return found + 1;
    }
    case State::Tag:
#ifdef __SSE2__
        if (const char *on = plainMarkup(p, end); on != p)
            return on;
#endif
        // Names end at '=' or '>', the reader's way; a quoted value follows '='.
        while (p < end) {
            p = firstOf(p, end, '>', '=');
            if (p == end)
                return p;
            if (*p++ == '>') {
                m_state = State::Content;
                return p;
            }
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                m_state = State::ValueStart;
                return p;
            }
            if (*p != '"' && *p != '\'')
                continue; // a value without quotes: the reader refuses the file
            m_quote = *p++;
            const char *close = find(p, end, m_quote);
            if (!close) {
                m_state = State::Value;
                return end;
            }
            p = close + 1;
        }
        return p;
    case State::ValueStart:
#ifdef __SSE2__
        if (const char *on = plainMarkup(p, end); on != p)
            return on;
#endif
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return p;
        if (*p == '"' || *p == '\'') {
            m_quote = *p;
            m_state = State::Value;
            return p + 1;
        }
        m_state = State::Tag; // a value without quotes: the reader refuses the file
        return p;
    }
    return end;
}

#ifdef __SSE2__
const char *XmlNodeCounter::plainMarkup(const char *p, const char *end)
{
    // Every byte that may change the state here; those of a block are taken in order as step would.
    const __m128i marks[] = {_mm_set1_epi8('<'), _mm_set1_epi8('>'), _mm_set1_epi8('='), _mm_set1_epi8('"'),
                             _mm_set1_epi8('\'')};
    State state = m_state;
    char quote = m_quote;
    const char *from = p; // where the text (Content) or the space before a value (ValueStart) began
    const auto onlySpace = [](const char *from, const char *to) { return std::all_of(from, to, isSpace); };
    const char *block = p;
    for (; end - block >= 16; block += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
        __m128i found = _mm_cmpeq_epi8(bytes, marks[0]);
        for (int i = 1; i < 5; ++i)
            found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, marks[i]));
        for (unsigned at = unsigned(_mm_movemask_epi8(found)); at; at &= at - 1) {
            const int offset = std::countr_zero(at);
            const char *c = block + offset;
            switch (state) {
            case State::ValueStart:
                if ((*c == '"' || *c == '\'') && onlySpace(from, c)) {
                    quote = *c;
                    state = State::Value;
                    break;
                }
                // A value without quotes (the reader refuses the file): its bytes are names.
                state = State::Tag;
                [[fallthrough]];
            case State::Tag:
                if (*c == '>') {
                    state = State::Content;
                    from = c + 1;
                } else if (*c == '=') {
                    if (offset < 15 && (c[1] == '"' || c[1] == '\'')) {
                        // The common case, a quote straight after '=': it is taken here.
                        quote = c[1];
                        state = State::Value;
                        at &= ~(2u << offset);
                    } else {
                        state = State::ValueStart;
                        from = c + 1;
                    }
                }
                break;
            case State::Value:
                if (*c == quote)
                    state = State::Tag;
                break;
            case State::EndTag:
                if (*c == '>') {
                    state = State::Content;
                    from = c + 1;
                }
                break;
            default: // Content, which only '<' ends
                if (*c != '<')
                    break;
                if (!onlySpace(from, c))
                    ++m_count;
                if (end - c < 2 || c[1] == '?' || c[1] == '!') {
                    // Other markup, or what follows it is in the next piece: step takes it.
                    m_state = State::Content;
                    m_textCounted = false;
                    return c;
                }
                if (c[1] == '/') {
                    state = State::EndTag;
                } else {
                    ++m_count;
                    state = State::Tag;
                }
                break;
            }
        }
    }
    m_state = state;
    m_quote = quote;
    if (state == State::Content)
        m_textCounted = false;
    return state == State::Content || state == State::ValueStart ? from : block;
}
#endif

std::optional<qint64> XmlNodeCounter::countFile(const QString &fileName)
{
    QFile file(fileName);
    openInputFile(file, fileName, QIODevice::ReadOnly | QIODevice::Unbuffered);
    QByteArray piece(qsizetype(std::min(kPieceSize, std::max<qint64>(file.size(), 1))), Qt::Uninitialized);
    XmlNodeCounter counter;
    for (bool first = true;; first = false) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            throw inputReadFailure(file, fileName);
        std::string_view bytes(piece.constData(), size_t(got));
        if (first) {
            if (!XmlInputDecoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())), fileName).keepsAscii())
                return std::nullopt;
            // The decoder drops one byte order mark and the scanner another.
            if (bytes.starts_with("\xEF\xBB\xBF"))
                bytes.remove_prefix(3);
        }
        if (bytes.empty())
            break;
        counter.feed(bytes);
    }
    return counter.count();
}
