/*
 * Checks XML bytes for well-formedness while cutting them into start tags, end tags and text, one
 * token per call of next, with the input given whole or fed in pieces. When a piece ends inside a
 * construct, next rewinds to the construct's start and returns NeedMore, and the following feed is
 * counted as continuing from there; on the last piece the same case fails. Text, names and
 * attribute values are views into the current piece, decoded on request by appendDecoded. Part
 * mode gives local names, drops xmlns attributes and reports byte offsets; Document mode also
 * keeps the open names, one root and line numbers.
 */
#include "XmlScanner.h"

#include "AnsiCodec.h"
#include "Exception.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a byte is to a name: part of it (every byte of a multi-byte character too, judged with the whole
// name), its end in a tag (white space, '>', '/', '='), or a byte no name may hold. One look-up per
// character of the names, which make up much of a document's tags.
enum NameByte : unsigned char { InName, EndsName, NotInName };

// InName is zero, so each byte from 0x80 up, which the loop leaves at zero, counts as part of a
// name. Control bytes other than tab and line ends are NotInName, and so is any ASCII punctuation
// not listed. For example 'a' and '-' are InName, '=' ends a name, and '<' or '"' fails it.
constexpr std::array<unsigned char, 256> kNameBytes = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x80; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-';
        table[size_t(c)] = letter || other ? InName : NotInName;
    }
    for (unsigned char e : {' ', '\t', '\n', '\r', '>', '/', '='})
        table[e] = EndsName;
    return table;
}();

// Goes through unsigned char, so a byte from 0x80 up indexes slots 128 to 255 rather than a
// negative slot.
unsigned char nameByte(char c)
{
    return kNameBytes[static_cast<unsigned char>(c)];
}

// XML 1.0 (fifth edition) NameStartChar and NameChar beyond ASCII.
bool isNameStartBeyondAscii(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharBeyondAscii(char32_t c)
{
    return isNameStartBeyondAscii(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Everything after the last colon: "p:q:name" gives "name", and a name with no colon comes back
// whole.
std::string_view localPart(std::string_view name)
{
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Names are short and mostly differ in length or first letter: those settle most comparisons
// without a call.
bool sameName(std::string_view a, std::string_view b)
{
    // The empty test keeps a[0] from being read when both are empty; by then the sizes are already
    // equal.
    return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
}

// A character of XML 1.0 (production Char).
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the reference at p ("&amp;", "&#1234;", "&#x4A;"), or 0 when it names no predefined
// entity or no allowed character: without a document type no other entity is defined.
size_t referenceLength(const char *p, const char *end)
{
    // The whole rest of the range is offered, and referenceAt looks only a dozen bytes ahead. p[1]
    // and p[2] are read only after a nonzero length, which takes at least four bytes. Example:
    // "&#x4A;" gives code 0x4A and length 6, while "&#0;" parses but 0 is no XML character, so the
    // result is 0.
    char32_t code = 0;
    const size_t length = XmlScanner::referenceAt(std::string_view(p, size_t(end - p)), 0, code);
    // Only a lowercase x starts a hexadecimal reference.
    if (length == 0 || (p[1] == '#' && p[2] == 'X'))
        return 0;
    return isXmlChar(code) ? length : 0;
}

QString forbiddenCharacter(char32_t c)
{
    return QStringLiteral("недопустимый символ U+%1").arg(QString::number(quint32(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// The end of the last whole UTF-8 character in [from, to): a piece may end inside one.
const char *wholeCharactersEnd(const char *from, const char *to)
{
    // Steps back over at most three continuation bytes to the lead byte before them. It keeps the
    // character only if every byte its lead calls for lies before to. Example: a piece ending E2
    // 82 steps back once to E2, which calls for 3 bytes while only 2 are present, so the end moves
    // to E2 and both bytes wait for the next piece. When the steps reach from, or the byte found
    // is below 0xC0, to is kept, and checkCharacters judges the bytes.
    const char *p = to;
    while (p > from && to - p < 3 && (static_cast<unsigned char>(p[-1]) & 0xC0) == 0x80)
        --p;
    if (p == from)
        return to;
    const unsigned lead = static_cast<unsigned char>(p[-1]);
    if (lead < 0xC0)
        return to;
    const std::ptrdiff_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return to - (p - 1) < length ? p - 1 : to;
}

QString shown(std::string_view text)
{
    // At most 80 bytes of a name or text, for messages.
    return QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 80)));
}

// NUL, surrogates and values past U+10FFFF become U+FFFD; a numeric reference can spell these, but
// none of them is an XML character. Example: U+20AC is above 0x7FF, so it takes three bytes: E2,
// 82, AC.
void appendUtf8(std::string &out, char32_t c)
{
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// The whole input is given as one last piece: next never returns NeedMore, and a construct left
// open fails.
XmlScanner::XmlScanner(const char *begin, const char *end, QString context)
    : m_context(std::move(context))
{
    feed(begin, end, true);
}

// Starts with no input; feed supplies the pieces.
XmlScanner::XmlScanner(QString context)
    : m_context(std::move(context))
{
}

XmlScanner::XmlScanner(const char *begin, const char *end, QString context, Mode mode)
    : m_context(std::move(context)), m_mode(mode)
{
    feed(begin, end, true);
}

// singleByte makes every byte one character: checkCharacters then skips UTF-8 decoding, and
// checkName decodes non-ASCII names as Cp1251.
XmlScanner XmlScanner::forDocument(QString sourceName, bool singleByte)
{
    XmlScanner scanner(std::move(sourceName));
    scanner.m_mode = Mode::Document;
    scanner.m_singleByte = singleByte;
    return scanner;
}

// Runs a Part-mode scanner over a whole input up to End. Any fault throws from inside next, so
// returning at all means no check failed.
void XmlScanner::check(const char *begin, const char *end, const QString &context)
{
    XmlScanner scanner(begin, end, context, Mode::Part);
    while (scanner.next() != Token::End) {
    }
}

void XmlScanner::checkDocument(const char *begin, const char *end, const QString &sourceName)
{
    XmlScanner scanner(begin, end, sourceName, Mode::Document);
    while (scanner.next() != Token::End) {
    }
}

QString XmlScanner::notWellFormed(const QString &sourceName, const QString &what, int line)
{
    return QStringLiteral("«%1» не является правильным XML-документом: %2 (строка %3)").arg(sourceName, what).arg(line);
}

// The bytes already read of the old piece move into the offset and line counts, so the new piece
// is taken to begin exactly where reading stopped. A caller must hand over again the bytes from
// there; after NeedMore, they start at the construct left unfinished.
void XmlScanner::feed(const char *begin, const char *end, bool last)
{
    m_linesBefore += std::exchange(m_linesConsumed, 0);
    m_offset += m_pos - m_begin;
    m_begin = m_pos = begin;
    m_end = end;
    m_last = last;
    // The byte order mark is judged once, when three bytes are at hand or no more will come.
    // Skipping it moves the one place an XML declaration may stand to offset 3.
    if (!m_started && (m_end - m_pos >= 3 || last)) {
        m_started = true;
        if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0) {
            m_pos += 3;
            m_declarationAt = 3;
        }
    }
}

void XmlScanner::fail(const char *what) const
{
    failAt(m_pos, QString::fromUtf8(what));
}

// Counts from 1: the lines of earlier pieces, plus the line ends met in this piece up to the
// reading position.
int XmlScanner::line() const
{
    return 1 + m_linesBefore + int(std::count(m_begin, m_pos, '\n'));
}

XmlScanner::Mark XmlScanner::markAt(const char *at) const
{
    // Lines are counted only for documents: parts give the position.
    const int line = m_mode == Mode::Document ? 1 + m_linesBefore + int(std::count(m_begin, at, '\n')) : 0;
    return {m_offset + qint64(at - m_begin), line};
}

void XmlScanner::failAt(const char *at, const QString &what) const
{
    failAt(markAt(at), what);
}

// A document fault names the source and the line; a part fault names the context and the byte
// offset from the start of the first piece.
void XmlScanner::failAt(const Mark &mark, const QString &what) const
{
    if (m_mode == Mode::Document)
        throw Exception(notWellFormed(m_context, what, mark.line));
    throw Exception(QStringLiteral("%1: неверный XML в позиции %2 (%3)").arg(m_context).arg(mark.offset).arg(what));
}

// Throws at the first byte that is no XML character and, in UTF-8 mode, at the first malformed
// sequence. Tab, line feed and carriage return are let through but set m_controlsSeen.
void XmlScanner::checkCharacters(const char *from, const char *to)
{
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const auto *end = reinterpret_cast<const unsigned char *>(to);
    constexpr std::uint64_t highBits = 0x8080808080808080ull, spaces = 0x2020202020202020ull;
    if (m_singleByte) {
        // Every byte is a character; only the controls below a space, other than tab and line ends, are not.
        constexpr std::uint64_t ones = 0x0101010101010101ull, top3 = 0xE0E0E0E0E0E0E0E0ull;
        for (; p < end; ++p) {
            while (end - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                const std::uint64_t t = w & top3; // zero exactly in the bytes below a space
                // The usual zero-byte test: the result is nonzero exactly when some byte of t is
                // zero, that is, when some byte of w is below a space. The byte loop below then
                // finds that byte.
                if ((t - ones) & ~t & highBits)
                    break;
                p += 8;
            }
            if (p >= end)
                return;
            if (*p < 0x20) {
                if (*p != 0x9 && *p != 0xA && *p != 0xD)
                    failAt(reinterpret_cast<const char *>(p), forbiddenCharacter(*p));
                m_controlsSeen = true;
            }
        }
        return;
    }
    while (p < end) {
        // Eight printable ASCII characters at a time: no high bit, no byte below a space.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            // With no high bit in w, subtracting 0x20 sets a byte's high bit only when some byte
            // is below 0x20: 0x1F gives 0xFF, while 0x41 gives 0x21.
            if ((w & highBits) || ((w - spaces) & ~w & highBits))
                break;
            p += 8;
        }
        if (p >= end)
            return;
        const unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20) {
                if (c != 0x9 && c != 0xA && c != 0xD)
                    failAt(reinterpret_cast<const char *>(p), forbiddenCharacter(c));
                m_controlsSeen = true;
            }
            ++p;
            continue;
        }
        // The lead byte gives the length: C2 to DF gives two, E0 to EF three, and F0 to F4 four,
        // while higher leads fail below. Continuation bytes and the overlong leads C0 and C1 give
        // 0 and fail. The mask keeps the lead's payload bits, 0x1F, 0x0F or 0x07. Example: E2 82
        // AC builds 0x2, then 0x82, then 0x20AC.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        char32_t code = c & (0x7Fu >> length);
        bool valid = length > 0 && c <= 0xF4 && end - p >= length;
        for (int i = 1; valid && i < length; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, encoded surrogates and code points past U+10FFFF are not UTF-8.
        valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
                && !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!valid)
            failAt(reinterpret_cast<const char *>(p), QStringLiteral("неверная последовательность UTF-8"));
        // The sequence decodes but is still no XML character, such as U+FFFE.
        if (!isXmlChar(code))
            failAt(reinterpret_cast<const char *>(p), forbiddenCharacter(code));
        p += length;
    }
}

// Returns whether any reference was met. It throws at the first '<' in a value, at the first '&'
// that begins no allowed reference, or at "]]>" in text.
bool XmlScanner::checkCharacterData(const char *from, const char *to, bool inAttribute)
{
    bool references = false;
    if (inAttribute) {
        if (const void *lt = std::memchr(from, '<', size_t(to - from)))
            failAt(static_cast<const char *>(lt), QStringLiteral("символ «<» в значении атрибута"));
    }
    // The search resumes after each reference, so "&amp;&lt;" is checked as two references.
    for (const char *p = from; (p = static_cast<const char *>(std::memchr(p, '&', size_t(to - p))));) {
        const size_t length = referenceLength(p, to);
        if (length == 0)
            failAt(p, QStringLiteral("ссылка на неизвестную сущность или недопустимый символ"));
        references = true;
        p += length;
    }
    if (!inAttribute) {
        const std::string_view text(from, size_t(to - from));
        if (const size_t at = text.find("]]>"); at != std::string_view::npos)
            failAt(from + at, QStringLiteral("«]]>» в тексте"));
    }
    return references;
}

// On the last piece the construct can never be finished, so it fails. Otherwise reading goes back
// to start, and the next feed must begin with these bytes again.
XmlScanner::Token XmlScanner::incomplete(const char *start, const char *what)
{
    if (m_last)
        fail(what);
    m_pos = start;
    return Token::NeedMore;
}

// On success m_pos stands just past the terminator; on failure it does not move.
bool XmlScanner::skipPast(std::string_view terminator)
{
    std::string_view rest(m_pos, size_t(m_end - m_pos));
    auto found = rest.find(terminator);
    if (found == std::string_view::npos)
        return false;
    m_pos += found + terminator.size();
    return true;
}

// Takes the first match by name as stored: the local name in Part mode, or the name as written,
// prefix included, in Document mode.
bool XmlScanner::attribute(std::string_view localName, std::string_view &value) const
{
    for (std::size_t i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[i];
        if (sameName(a.name, localName)) {
            value = a.value;
            return true;
        }
    }
    return false;
}

XmlScanner::Token XmlScanner::next()
{
    const Token token = nextToken();
    // The bytes consumed may be gone by the next feed: their lines are counted now.
    if (token == Token::NeedMore && m_mode == Mode::Document)
        m_linesConsumed = int(std::count(m_begin, m_pos, '\n'));
    return token;
}

XmlScanner::Token XmlScanner::nextToken()
{
    // A self-closing tag gave its StartElement last time, and its EndElement comes now, with the
    // same name and no attributes. In Document mode it is also popped from the open names.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_attributeCount = 0;
        if (m_mode == Mode::Document)
            closeElement(m_name);
        return Token::EndElement;
    }
    // Until feed has had three bytes or the last piece, the byte order mark is not judged and more
    // input is asked for.
    if (!m_started)
        return incomplete(m_pos, "пустой документ");
    for (;;) {
        // A comment left open in an earlier piece is carried on first.
        if (m_inComment && !continueComment())
            return Token::NeedMore;
        // At the end of the last piece, a document must have closed every element and must have
        // had a root.
        if (m_pos >= m_end) {
            if (!m_last)
                return Token::NeedMore;
            if (m_mode == Mode::Document)
                finishDocument();
            return Token::End;
        }
        const char *start = m_pos;
        if (*m_pos != '<') {
            if (m_mode == Mode::Document && m_openStarts.empty()) {
                // Outside the root element only white space may stand; it is passed over as it comes,
                // however much of it there is.
                const char *p = m_pos;
                while (p < m_end && isSpace(*p))
                    ++p;
                m_pos = p;
                // Anything other than a tag fails where it stands; a control byte is reported as a
                // forbidden character.
                if (p < m_end && *p != '<') {
                    const auto c = static_cast<unsigned char>(*p);
                    failAt(p, c < 0x20 ? forbiddenCharacter(c) : QStringLiteral("текст вне корневого элемента"));
                }
                continue;
            }
            const void *lt = std::memchr(m_pos, '<', size_t(m_end - m_pos));
            // Text is handed over whole: a piece may end inside a character reference. What has come is
            // checked already, so that a forbidden byte is refused where it stands.
            if (!lt && !m_last) {
                checkCharacters(start, m_singleByte ? m_end : wholeCharactersEnd(start, m_end));
                return Token::NeedMore;
            }
            // With no '<' in the last piece, the text runs to its end.
            m_pos = lt ? static_cast<const char *>(lt) : m_end;
            // The raw bytes, with references and line ends as written; appendDecoded turns them
            // into the value.
            m_text = std::string_view(start, size_t(m_pos - start));
            m_cdata = false;
            checkCharacters(start, m_pos);
            checkCharacterData(start, m_pos, false);
            return Token::Text;
        }
        std::string_view rest(m_pos, size_t(m_end - m_pos));
        // The longest opening to tell apart is "<![CDATA[".
        if (rest.size() < 9 && !m_last && rest.find('>') == std::string_view::npos)
            return Token::NeedMore;
        // An instruction gives no token: it is passed over once its "?>" is at hand, after its
        // characters and its target are checked.
        if (rest.starts_with("<?")) {
            if (!skipPast("?>"))
                return incomplete(start, "незакрытая инструкция");
            checkCharacters(start, m_pos);
            checkInstruction(start);
            continue;
        }
        // From here continueComment consumes the comment as it comes. The mark is reset so that an
        // unclosed comment is reported at this start.
        if (rest.starts_with("<!--")) {
            m_pos += 4;
            m_inComment = true;
            m_commentStart = start;
            m_commentMark.reset();
            continue;
        }
        // In a document this fails outside the root, like other text. The view leaves out
        // "<![CDATA[" and "]]>": "<![CDATA[a<b]]>" gives "a<b", with no check for references or
        // '<'.
        if (rest.starts_with("<![CDATA[")) {
            if (m_mode == Mode::Document && m_openStarts.empty())
                fail("текст вне корневого элемента");
            m_pos += 9;
            if (!skipPast("]]>"))
                return incomplete(start, "незакрытый блок CDATA");
            checkCharacters(start, m_pos);
            m_text = std::string_view(start + 9, size_t(m_pos - 3 - (start + 9)));
            m_cdata = true;
            return Token::Text;
        }
        if (m_mode == Mode::Document && rest.starts_with("<!DOCTYPE")) {
            if (m_rootSeen)
                fail("объявление типа документа после начала корневого элемента");
            if (m_doctypeSeen)
                fail("второе объявление типа документа");
            // The tree parser judges the declaration itself; only its end matters here.
            const size_t subset = rest.find('[');
            const size_t close = rest.find('>');
            // An internal subset, a '[' before the first '>', is skipped to its first ']' before
            // the closing '>' is looked for. Example: "<!DOCTYPE a [<!ELEMENT a ANY>]>" ends at
            // its last byte, not at the '>' inside the brackets.
            if (subset != std::string_view::npos && subset < close && !skipPast("]"))
                return incomplete(start, "незакрытое объявление типа документа");
            if (!skipPast(">"))
                return incomplete(start, "незакрытое объявление типа документа");
            checkCharacters(start, m_pos);
            // Entity declarations are where expansion bombs and external entities live; nothing we
            // read uses them.
            if (std::string_view(start, size_t(m_pos - start)).find("<!ENTITY") != std::string_view::npos)
                throw Exception(QStringLiteral("%1 содержит объявления сущностей (DTD), они не поддерживаются")
                                    .arg(m_mode == Mode::Document ? QStringLiteral("«%1»").arg(m_context) : m_context));
            m_doctypeSeen = true;
            continue;
        }
        // In Part mode this also catches a document type declaration.
        if (rest.starts_with("<!"))
            fail("объявления DTD не поддерживаются");
        return parseTag();
    }
}

bool XmlScanner::continueComment()
{
    // "--" may stand only in the closing "-->". The comment is consumed as it comes, so that one left
    // open is not held whole: only a last byte that may begin "--" waits for the next piece.
    const std::string_view rest(m_pos, size_t(m_end - m_pos));
    const size_t dashes = rest.find("--");
    // A "--" with a byte after it settles the matter: "-->" ends the comment, and anything else
    // fails. A "--" at the very end of the piece waits, because the byte after it is not yet
    // known.
    if (dashes != std::string_view::npos && dashes + 2 < rest.size()) {
        if (rest[dashes + 2] != '>')
            failAt(m_pos + dashes, QStringLiteral("«--» внутри комментария"));
        checkCharacters(m_pos, m_pos + dashes);
        m_pos += dashes + 3;
        m_inComment = false;
        return true;
    }
    if (m_last) {
        if (!m_commentMark)
            m_commentMark = markAt(m_commentStart);
        failAt(*m_commentMark, QStringLiteral("незакрытый комментарий"));
    }
    // Held back is either a "--" found at the end or else the last byte, which may be a first '-'.
    // The bytes before it are checked and consumed. In UTF-8 mode the cut moves back to a whole
    // character, so checkCharacters never sees half of one.
    const size_t kept = dashes != std::string_view::npos ? dashes : rest.empty() ? 0 : rest.size() - 1;
    const char *keptFrom = m_singleByte ? m_pos + kept : wholeCharactersEnd(m_pos, m_pos + kept);
    checkCharacters(m_pos, keptFrom);
    // The start's position is taken now, while m_commentStart still points into the current piece;
    // after the next feed it may not.
    if (!m_commentMark)
        m_commentMark = markAt(m_commentStart);
    m_pos = keptFrom;
    return false;
}

void XmlScanner::checkInstruction(const char *start)
{
    // The target: a name, then white space or the end; "xml" in any case is the declaration's, which
    // stands only at the very start.
    const char *const from = start + 2;
    const char *p = from;
    while (nameByte(*p) == InName)
        ++p;
    if (p == from)
        failAt(start, QStringLiteral("инструкция без имени"));
    if (!isSpace(*p) && !(p[0] == '?' && p[1] == '>'))
        failAt(p, QStringLiteral("недопустимый символ в имени инструкции"));
    checkName(from, p, std::all_of(from, p, [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    const std::string_view target(from, size_t(p - from));
    // The target is compared with "xml" in any case by setting the 0x20 bit. Such a target must
    // stand at offset 0, or at 3 after a byte order mark, and only lower case is allowed. Longer
    // targets such as "xml-stylesheet" are not touched.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
        if (m_offset + (start - m_begin) != m_declarationAt)
            failAt(start, QStringLiteral("объявление XML не в начале документа"));
        if (target != "xml")
            failAt(start, QStringLiteral("имя инструкции «%1» зарезервировано").arg(shown(target)));
    }
}

// ASCII names need only their first byte checked, because skipName let no other ASCII byte through
// but name characters. Other names are decoded as the mode says, and each code point is checked
// against the start set or the following set.
void XmlScanner::checkName(const char *from, const char *to, bool ascii) const
{
    if (from == to)
        return;
    if (ascii) {
        const char first = *from;
        if ((first >= '0' && first <= '9') || first == '.' || first == '-')
            failAt(from, QStringLiteral("имя «%1» начинается с недопустимого символа").arg(shown({from, size_t(to - from)})));
        return;
    }
    const QByteArrayView bytes(from, to - from);
    const QString name = m_singleByte ? Cp1251::toUnicode(bytes) : QString::fromUtf8(bytes);
    bool first = true;
    for (const char32_t c : name.toUcs4()) {
        bool valid;
        if (c < 0x80)
            valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'
                    || (!first && ((c >= '0' && c <= '9') || c == '.' || c == '-'));
        else
            valid = first ? isNameStartBeyondAscii(c) : isNameCharBeyondAscii(c);
        if (!valid)
            failAt(from, QStringLiteral("недопустимое имя «%1»").arg(name.left(80)));
        first = false;
    }
}

// m_openNames holds the open names end to end, and m_openStarts holds where each begins. Example:
// with <a> and <bc> open, the names are "abc" and the starts are 0 and 1; </bc> compares "bc",
// then cuts the names back to "a".
void XmlScanner::closeElement(std::string_view name)
{
    if (m_openStarts.empty())
        fail("лишний закрывающий тег");
    const size_t start = m_openStarts.back();
    const std::string_view open = std::string_view(m_openNames).substr(start);
    if (open != name)
        failHere(QStringLiteral("закрывающий тег «%1» не соответствует открывающему «%2»").arg(shown(name), shown(open)));
    m_openNames.resize(start);
    m_openStarts.pop_back();
}

// Reached only at the end of the last piece; the innermost open element is the one named.
void XmlScanner::finishDocument() const
{
    if (!m_openStarts.empty())
        failHere(QStringLiteral("незакрытый элемент «%1»").arg(shown(std::string_view(m_openNames).substr(m_openStarts.back()))));
    if (!m_rootSeen)
        throw Exception(QStringLiteral("«%1» не содержит корневого элемента").arg(m_context));
}

// A second top-level element fails; otherwise the name is pushed for closeElement to match.
XmlScanner::Token XmlScanner::startElement()
{
    if (m_mode == Mode::Document) {
        if (m_openStarts.empty() && m_rootSeen)
            fail("элемент после корневого элемента");
        m_rootSeen = true;
        m_openStarts.push_back(m_openNames.size());
        m_openNames.append(m_name);
    }
    return Token::StartElement;
}

// Expects one call per attribute of a tag, in order, with count the names before this one. At
// count 16 the set is filled with those 16 names, and from then on each insert both checks and
// records. A set grown past 4096 buckets is replaced, so one huge tag does not keep its memory.
template <typename NameAt>
bool XmlScanner::givenBefore(std::string_view name, std::size_t count, NameAt nameAt)
{
    // Most tags have a few attributes, compared one by one; beyond that a set keeps the check linear.
    constexpr std::size_t kCompared = 16;
    if (count < kCompared) {
        for (std::size_t i = 0; i < count; ++i)
            if (sameName(nameAt(i), name))
                return true;
        return false;
    }
    if (count == kCompared) {
        if (m_givenNames.bucket_count() > 4096)
            m_givenNames = {};
        m_givenNames.clear();
        for (std::size_t i = 0; i < count; ++i)
            m_givenNames.insert(nameAt(i));
    }
    return !m_givenNames.insert(name).second;
}

// Reads a whole start or end tag, and any end of the piece before its '>' rewinds to the '<'
// through incomplete. In Part mode the element name is cut to its local part, so "p:item" is seen
// as "item".
XmlScanner::Token XmlScanner::parseTag()
{
    const char *start = m_pos;
    ++m_pos;
    bool closing = false;
    if (m_pos < m_end && *m_pos == '/') {
        closing = true;
        ++m_pos;
    }
    const char *nameStart = m_pos;
    const bool asciiName = skipName();
    if (m_pos >= m_end)
        return incomplete(start, "незакрытый тег");
    if (m_pos == nameStart)
        fail("пустое имя элемента");
    checkName(nameStart, m_pos, asciiName);
    m_name = std::string_view(nameStart, size_t(m_pos - nameStart));
    m_nameAscii = asciiName;
    if (m_mode == Mode::Part)
        m_name = localPart(m_name);
    m_attributeCount = 0;
    m_rawNames.clear();
    m_controlsSeen = false;
    if (closing) {
        skipSpaces();
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos != '>')
            fail("незакрытый тег");
        ++m_pos;
        checkCharacters(start, m_pos);
        if (m_mode == Mode::Document)
            closeElement(m_name);
        return Token::EndElement;
    }
    for (;;) {
        skipSpaces();
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos == '>') {
            ++m_pos;
            checkCharacters(start, m_pos);
            return startElement();
        }
        // A self-closing tag gives StartElement now, with its EndElement queued for the next call.
        if (*m_pos == '/') {
            if (m_end - m_pos < 2)
                return incomplete(start, "незакрытый тег");
            if (m_pos[1] != '>')
                fail("незакрытый тег");
            m_pos += 2;
            checkCharacters(start, m_pos);
            m_pendingEnd = true;
            return startElement();
        }
        // A byte right before that is a closing quote, as in <a x="1"y="2">, means the separating
        // space is missing. After skipped spaces, the byte before is a space.
        if (m_pos[-1] == '"' || m_pos[-1] == '\'')
            fail("нет пробела между атрибутами");
        const char *attrStart = m_pos;
        const bool asciiName = skipName();
        std::string_view attrName(attrStart, size_t(m_pos - attrStart));
        skipSpaces();
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (attrName.empty() || *m_pos != '=')
            fail("неверный атрибут");
        checkName(attrStart, attrStart + attrName.size(), asciiName);
        ++m_pos;
        skipSpaces();
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos != '"' && *m_pos != '\'')
            fail("значение атрибута без кавычек");
        char quote = *m_pos++;
        // With no closing quote in the piece, the whole tag is read again after the next feed.
        const void *close = std::memchr(m_pos, quote, size_t(m_end - m_pos));
        if (!close)
            return incomplete(start, "незакрытое значение атрибута");
        const char *valueEnd = static_cast<const char *>(close);
        const bool references = checkCharacterData(m_pos, valueEnd, true);
        // A document keeps every attribute under its name as written: those are the names to compare.
        bool repeated;
        if (m_mode == Mode::Document) {
            repeated = givenBefore(attrName, m_attributeCount, [this](std::size_t i) { return m_attributes[i].name; });
        } else {
            // Part mode checks repeats on the raw names, xmlns ones included, because the stored
            // names are local parts and xmlns ones are not stored.
            repeated = givenBefore(attrName, m_rawNames.size(), [this](std::size_t i) { return m_rawNames[i]; });
            m_rawNames.push_back(attrName);
        }
        if (repeated)
            failAt(attrStart, QStringLiteral("атрибут «%1» повторяется")
                                  .arg(QString::fromUtf8(attrName.data(), qsizetype(attrName.size()))));
        const std::string_view value(m_pos, size_t(valueEnd - m_pos));
        if (m_mode == Mode::Document)
            addAttribute(attrName, asciiName, value, references);
        else if (!attrName.starts_with("xmlns"))
            addAttribute(localPart(attrName), asciiName, value, references);
        m_pos = valueEnd + 1;
    }
}

void XmlScanner::skipSpaces()
{
    const char *p = m_pos;
    const char *const end = m_end;
    while (p < end && isSpace(*p))
        ++p;
    m_pos = p;
}

// Returns true when no byte of the name had its high bit set, found by OR-ing all the bytes. It
// stops at a byte that ends a name or at the piece's end, and throws at a byte that may not follow
// a name, such as '<' or '"'.
bool XmlScanner::skipName()
{
    // Through locals: a member pointer would be read again after every byte, which might alias it.
    const char *p = m_pos;
    const char *const end = m_end;
    unsigned char bits = 0;
    for (; p < end && nameByte(*p) == InName; ++p)
        bits |= static_cast<unsigned char>(*p);
    m_pos = p;
    if (p < end && nameByte(*p) == NotInName) {
        const auto c = static_cast<unsigned char>(*p);
        failAt(p, c < 0x20 ? forbiddenCharacter(c) : QStringLiteral("недопустимый символ «%1» в имени").arg(QLatin1Char(char(c))));
    }
    return (bits & 0x80) == 0;
}

// Slots grow to twice the count plus eight and are never given back. m_attributeCount is set to 0
// for each tag, so earlier slots are overwritten. The views point into the current piece.
void XmlScanner::addAttribute(std::string_view name, bool asciiName, std::string_view value, bool references)
{
    if (m_attributeCount == m_attributes.size())
        m_attributes.resize(m_attributes.size() * 2 + 8);
    // Member by member: a whole new Attribute would be built on the stack and copied over.
    Attribute &attribute = m_attributes[m_attributeCount++];
    attribute.name = name;
    attribute.asciiName = asciiName;
    attribute.value = value;
    attribute.references = references;
}

// Raw text with no reference and no carriage return is its own value; appendDecoded would copy it
// unchanged.
bool XmlScanner::isPlain(std::string_view raw)
{
    for (char c : raw) {
        if (c == '&' || c == '\r')
            return false;
    }
    return true;
}

// Returns the reference's length with code set. It returns 0 when the ';' is not within 12 bytes
// of the '&', or when the name between them is neither a predefined entity nor digits. Example:
// "&amp;" finds ';' 4 bytes on, so the entity is "amp" and the length is 5. Unlike
// referenceLength, this accepts an upper-case X.
size_t XmlScanner::referenceAt(std::string_view raw, size_t at, char32_t &code)
{
    // A reference is short: the ';' is looked for close by, so text full of '&' is not searched again and again.
    const size_t found = raw.substr(at, 12).find(';');
    if (found == std::string_view::npos)
        return 0;
    const size_t semi = at + found;
    const std::string_view entity = raw.substr(at + 1, semi - at - 1);
    const size_t length = semi - at + 1;
    if (entity == "lt") code = '<';
    else if (entity == "gt") code = '>';
    else if (entity == "amp") code = '&';
    else if (entity == "quot") code = '"';
    else if (entity == "apos") code = '\'';
    else if (entity.size() >= 2 && entity[0] == '#') {
        code = 0;
        const bool hex = entity[1] == 'x' || entity[1] == 'X';
        size_t k = hex ? 2 : 1;
        if (k >= entity.size())
            return 0;
        for (; k < entity.size(); ++k) {
            const char d = entity[k];
            int v;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            else return 0;
            // Example: "#x4A" gives 4, then 4 × 16 + 10 = 74, which is 0x4A.
            code = code * (hex ? 16 : 10) + char32_t(v);
            if (code > 0x10FFFF)
                code = 0x110000; // stays invalid without overflowing
        }
    } else {
        return 0;
    }
    return length;
}

// Appends the value of raw text: each CR, or CR followed by LF, becomes one LF; references become
// their UTF-8 bytes; and an '&' that begins no reference is copied as it is. Example: a&lt;b, CR,
// LF, c appends "a<b", a line feed and "c".
void XmlScanner::appendDecoded(std::string_view raw, std::string &out)
{
    size_t i = 0;
    const size_t n = raw.size();
    while (i < n) {
        char c = raw[i];
        if (c == '\r') {
            out += '\n';
            ++i;
            if (i < n && raw[i] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            // Runs of ordinary bytes are appended in one call.
            size_t j = i;
            while (j < n && raw[j] != '&' && raw[j] != '\r')
                ++j;
            out.append(raw.data() + i, j - i);
            i = j;
            continue;
        }
        char32_t code = 0;
        const size_t length = referenceAt(raw, i, code);
        if (length == 0) {
            out += '&';
            ++i;
            continue;
        }
        appendUtf8(out, code);
        i += length;
    }
}
