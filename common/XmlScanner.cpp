#include "XmlScanner.h"

#include "Exception.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view localPart(std::string_view name)
{
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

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

XmlScanner::XmlScanner(const char *begin, const char *end, QString context)
    : m_context(std::move(context))
{
    feed(begin, end, true);
}

XmlScanner::XmlScanner(QString context)
    : m_context(std::move(context))
{
}

void XmlScanner::feed(const char *begin, const char *end, bool last)
{
    m_offset += m_pos - m_begin;
    m_begin = m_pos = begin;
    m_end = end;
    m_last = last;
    if (!m_started && (m_end - m_pos >= 3 || last)) {
        m_started = true;
        if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0)
            m_pos += 3;
    }
}

void XmlScanner::fail(const char *what) const
{
    throw Exception(QStringLiteral("%1: неверный XML в позиции %2 (%3)")
                        .arg(m_context).arg(m_offset + qint64(m_pos - m_begin)).arg(QString::fromUtf8(what)));
}

XmlScanner::Token XmlScanner::incomplete(const char *start, const char *what)
{
    if (m_last)
        fail(what);
    m_pos = start;
    return Token::NeedMore;
}

bool XmlScanner::skipPast(std::string_view terminator)
{
    std::string_view rest(m_pos, size_t(m_end - m_pos));
    auto found = rest.find(terminator);
    if (found == std::string_view::npos)
        return false;
    m_pos += found + terminator.size();
    return true;
}

bool XmlScanner::attribute(std::string_view localName, std::string_view &value) const
{
    for (const Attribute &a : m_attributes) {
        if (a.name == localName) {
            value = a.value;
            return true;
        }
    }
    return false;
}

XmlScanner::Token XmlScanner::next()
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_attributes.clear();
        return Token::EndElement;
    }
    if (!m_started)
        return incomplete(m_pos, "пустой документ");
    for (;;) {
        if (m_pos >= m_end)
            return m_last ? Token::End : Token::NeedMore;
        const char *start = m_pos;
        if (*m_pos != '<') {
            const void *lt = std::memchr(m_pos, '<', size_t(m_end - m_pos));
            // Text is handed over whole: a piece may end inside a character reference.
            if (!lt && !m_last)
                return Token::NeedMore;
            m_pos = lt ? static_cast<const char *>(lt) : m_end;
            m_text = std::string_view(start, size_t(m_pos - start));
            m_cdata = false;
            return Token::Text;
        }
        std::string_view rest(m_pos, size_t(m_end - m_pos));
        // The longest opening to tell apart is "<![CDATA[".
        if (rest.size() < 9 && !m_last && rest.find('>') == std::string_view::npos)
            return Token::NeedMore;
        if (rest.starts_with("<?")) {
            if (!skipPast("?>"))
                return incomplete(start, "незакрытая инструкция");
            continue;
        }
        if (rest.starts_with("<!--")) {
            if (!skipPast("-->"))
                return incomplete(start, "незакрытый комментарий");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            m_pos += 9;
            if (!skipPast("]]>"))
                return incomplete(start, "незакрытый блок CDATA");
            m_text = std::string_view(start + 9, size_t(m_pos - 3 - (start + 9)));
            m_cdata = true;
            return Token::Text;
        }
        if (rest.starts_with("<!"))
            fail("объявления DTD не поддерживаются");
        return parseTag();
    }
}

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
    while (m_pos < m_end && !isSpace(*m_pos) && *m_pos != '>' && *m_pos != '/' && *m_pos != '=')
        ++m_pos;
    if (m_pos >= m_end)
        return incomplete(start, "незакрытый тег");
    if (m_pos == nameStart)
        fail("пустое имя элемента");
    m_name = localPart(std::string_view(nameStart, size_t(m_pos - nameStart)));
    m_attributes.clear();
    if (closing) {
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos != '>')
            fail("незакрытый тег");
        ++m_pos;
        return Token::EndElement;
    }
    for (;;) {
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos == '>') {
            ++m_pos;
            return Token::StartElement;
        }
        if (*m_pos == '/') {
            if (m_end - m_pos < 2)
                return incomplete(start, "незакрытый тег");
            if (m_pos[1] != '>')
                fail("незакрытый тег");
            m_pos += 2;
            m_pendingEnd = true;
            return Token::StartElement;
        }
        const char *attrStart = m_pos;
        while (m_pos < m_end && !isSpace(*m_pos) && *m_pos != '=' && *m_pos != '>' && *m_pos != '/')
            ++m_pos;
        std::string_view attrName(attrStart, size_t(m_pos - attrStart));
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (attrName.empty() || *m_pos != '=')
            fail("неверный атрибут");
        ++m_pos;
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end)
            return incomplete(start, "незакрытый тег");
        if (*m_pos != '"' && *m_pos != '\'')
            fail("значение атрибута без кавычек");
        char quote = *m_pos++;
        const void *close = std::memchr(m_pos, quote, size_t(m_end - m_pos));
        if (!close)
            return incomplete(start, "незакрытое значение атрибута");
        const char *valueEnd = static_cast<const char *>(close);
        if (!attrName.starts_with("xmlns"))
            m_attributes.push_back({localPart(attrName), std::string_view(m_pos, size_t(valueEnd - m_pos))});
        m_pos = valueEnd + 1;
    }
}

bool XmlScanner::isPlain(std::string_view raw)
{
    for (char c : raw) {
        if (c == '&' || c == '\r')
            return false;
    }
    return true;
}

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
            size_t j = i;
            while (j < n && raw[j] != '&' && raw[j] != '\r')
                ++j;
            out.append(raw.data() + i, j - i);
            i = j;
            continue;
        }
        size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            ++i;
            continue;
        }
        std::string_view entity = raw.substr(i + 1, semi - i - 1);
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() >= 2 && entity[0] == '#') {
            char32_t code = 0;
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            size_t k = hex ? 2 : 1;
            bool ok = k < entity.size();
            for (; k < entity.size() && ok; ++k) {
                char d = entity[k];
                int v;
                if (d >= '0' && d <= '9') v = d - '0';
                else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                else { ok = false; break; }
                code = code * (hex ? 16 : 10) + char32_t(v);
                if (code > 0x10FFFF)
                    code = 0x110000; // stays invalid without overflowing
            }
            if (!ok) {
                out += '&';
                ++i;
                continue;
            }
            appendUtf8(out, code);
        } else {
            out.append(raw.data() + i, semi - i + 1);
        }
        i = semi + 1;
    }
}
