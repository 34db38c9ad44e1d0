#include "XmlStreamWriter.h"

#include "AnsiCodec.h"
#include "SaveFile.h"

#include <algorithm>

namespace {

constexpr qsizetype kFlushSize = 1 << 16;

// The most bytes one UTF-16 unit of a value can take when written: "&quot;".
constexpr qsizetype kMaxBytesPerUnit = 6;

// Writes value as UTF-8 escaped as the DOM's serialiser escapes attribute values, in one pass, and
// returns the end: both ways give the same bytes (a lone surrogate becomes '?', as QString::toUtf8 has it).
char *writeEscapedAttribute(char *out, QStringView value)
{
    const char16_t *p = value.utf16();
    const char16_t *const end = p + value.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case u'&': out = std::copy_n("&amp;", 5, out); break;
            case u'<': out = std::copy_n("&lt;", 4, out); break;
            case u'"': out = std::copy_n("&quot;", 6, out); break;
            default:
                if (c < 32) {
                    const char ref[] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
                    out = std::copy_n(ref, 5, out);
                } else {
                    *out++ = char(c);
                }
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t code = QChar::surrogateToUcs4(c, *p++);
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

XmlStreamWriter::XmlStreamWriter(XmlEncoding encoding, std::function<void(QByteArrayView)> sink)
    : m_encoding(encoding), m_sink(std::move(sink))
{
    m_buffer.reserve(kFlushSize + 4096);
    m_buffer.append(xmlDeclaration(encoding));
}

XmlStreamWriter::~XmlStreamWriter() = default;

void XmlStreamWriter::closeStartTag()
{
    if (m_startTagOpen) {
        m_buffer.append('>');
        m_startTagOpen = false;
    }
}

void XmlStreamWriter::startElement(const QByteArray &name)
{
    closeStartTag();
    m_buffer.append('<').append(name);
    m_open.push_back(name);
    m_startTagOpen = true;
    ++m_elementCount;
}

void XmlStreamWriter::attribute(const QByteArray &name, const QString &value)
{
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + name.size() + 4 + value.size() * kMaxBytesPerUnit);
    char *out = m_buffer.data() + start;
    *out++ = ' ';
    out = std::copy_n(name.constData(), name.size(), out);
    *out++ = '=';
    *out++ = '"';
    out = writeEscapedAttribute(out, value);
    *out++ = '"';
    m_buffer.resize(out - m_buffer.constData());
}

void XmlStreamWriter::endElement()
{
    if (m_open.empty())
        return;
    if (m_startTagOpen) {
        m_buffer.append("/>");
        m_startTagOpen = false;
    } else {
        m_buffer.append("</").append(m_open.back()).append('>');
    }
    m_open.pop_back();
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void XmlStreamWriter::finish()
{
    if (m_finished)
        return;
    while (!m_open.empty())
        endElement();
    m_buffer.append("\r\n");
    flush();
    m_finished = true;
}

void XmlStreamWriter::flush()
{
    // The buffer only ever ends after a whole tag, so no character is cut in two here.
    if (m_encoding == XmlEncoding::Windows1251)
        m_sink(Cp1251::fromUtf8XmlMarkup(m_buffer));
    else
        m_sink(m_buffer);
    m_buffer.clear();
}

void XmlStreamWriter::writeFile(const QString &fileName, XmlEncoding encoding,
                                const std::function<void(XmlStreamWriter &)> &write)
{
    saveFileWhole(fileName, [&](QIODevice &file) {
        XmlStreamWriter writer(encoding, [&file](QByteArrayView piece) { file.write(piece.data(), piece.size()); });
        write(writer);
        writer.finish();
    });
}
