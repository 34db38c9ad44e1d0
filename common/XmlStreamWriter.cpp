#include "XmlStreamWriter.h"

#include "AnsiCodec.h"
#include "SaveFile.h"

#include <algorithm>
#include <charconv>

namespace {

// Output goes to the sink in pieces of this size (a value larger than it in one piece of its own).
constexpr qsizetype kBufferSize = 1 << 16;
// A large file is handed to the disk in steps of this size while it is written.
constexpr qint64 kWriteBackStep = 8 << 20;

// The most bytes one UTF-16 unit of a value can take when written: "&quot;".
constexpr qsizetype kMaxBytesPerUnit = 6;

// Writes an ASCII character of an attribute value as the DOM's serialiser does, and returns the end.
inline char *writeEscapedAscii(char *out, char16_t c)
{
    switch (c) {
    case u'&': return std::copy_n("&amp;", 5, out);
    case u'<': return std::copy_n("&lt;", 4, out);
    case u'"': return std::copy_n("&quot;", 6, out);
    default:
        if (c < 32) {
            const char ref[] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
            return std::copy_n(ref, 5, out);
        }
        *out++ = char(c);
        return out;
    }
}

// Writes value as UTF-8 escaped as the DOM's serialiser escapes attribute values, in one pass, and
// returns the end: both ways give the same bytes (a lone surrogate becomes '?', as QString::toUtf8 has it).
char *writeEscapedAttribute(char *out, QStringView value)
{
    const char16_t *p = value.utf16();
    const char16_t *const end = p + value.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            out = writeEscapedAscii(out, c);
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

// The most bytes one UTF-16 unit of a value can take when written in windows-1251: "&#65533;".
constexpr qsizetype kMaxBytesPerUnit1251 = 8;

char *writeReference(char *out, char32_t code)
{
    *out++ = '&';
    *out++ = '#';
    out = std::to_chars(out, out + 7, std::uint32_t(code)).ptr;
    *out++ = ';';
    return out;
}

// Writes value as windows-1251 escaped as above, in one pass: the same bytes as the UTF-8 form turned
// into windows-1251 by Cp1251::fromUtf8XmlMarkup (a character the code page lacks as a character
// reference, a lone surrogate as '?').
char *writeEscapedAttribute1251(char *out, QStringView value)
{
    const auto &bytes = Cp1251::byteTable();
    const char16_t *p = value.utf16();
    const char16_t *const end = p + value.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80)
            out = writeEscapedAscii(out, c);
        else if (bytes[c] != 0)
            *out++ = char(bytes[c]);
        else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            out = writeReference(out, QChar::surrogateToUcs4(c, *p++));
        else if (QChar::isSurrogate(c))
            *out++ = '?';
        else
            out = writeReference(out, c);
    }
    return out;
}

bool isAscii(QByteArrayView text)
{
    unsigned bits = 0;
    for (const char c : text)
        bits |= std::uint8_t(c);
    return bits < 0x80;
}

} // namespace

XmlStreamWriter::XmlStreamWriter(XmlEncoding encoding, std::function<void(QByteArrayView)> sink)
    : m_encoding(encoding), m_sink(std::move(sink)), m_buffer(kBufferSize)
{
    write(xmlDeclaration(encoding));
}

XmlStreamWriter::~XmlStreamWriter() = default;

char *XmlStreamWriter::room(qsizetype size)
{
    if (size > qsizetype(m_buffer.size()) - m_used) {
        flush();
        if (size > qsizetype(m_buffer.size()))
            m_buffer.resize(std::size_t(size));
    }
    return m_buffer.data() + m_used;
}

void XmlStreamWriter::write(QByteArrayView bytes)
{
    std::copy_n(bytes.data(), bytes.size(), room(bytes.size()));
    m_used += bytes.size();
}

void XmlStreamWriter::closeStartTag()
{
    if (m_startTagOpen) {
        write(">");
        m_startTagOpen = false;
    }
}

void XmlStreamWriter::startElement(const QByteArray &name)
{
    const QByteArray written = m_encoding == XmlEncoding::Windows1251 && !isAscii(name) ? Cp1251::fromUtf8XmlMarkup(name) : name;
    closeStartTag();
    write("<");
    write(written);
    openElement(written);
}

void XmlStreamWriter::startElement(QStringView name)
{
    closeStartTag();
    char *const start = room(name.size() + 1);
    start[0] = '<';
    // Tag names are ASCII almost always: those are copied as they are, without a conversion.
    char16_t bits = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.utf16()[i];
        bits |= c;
        start[i + 1] = char(c);
    }
    if (bits >= 0x80) {
        startElement(name.toUtf8());
        return;
    }
    m_used += name.size() + 1;
    openElement(QByteArrayView(start + 1, name.size()));
}

void XmlStreamWriter::openElement(QByteArrayView writtenName)
{
    m_openNameStarts.push_back(m_openNames.size());
    m_openNames.append(writtenName.data(), std::size_t(writtenName.size()));
    m_startTagOpen = true;
    ++m_elementCount;
}

void XmlStreamWriter::attribute(const QByteArray &name, QStringView value)
{
    if (m_encoding == XmlEncoding::Windows1251 && !isAscii(name))
        writeAttribute(Cp1251::fromUtf8XmlMarkup(name), value);
    else
        writeAttribute(name, value);
}

void XmlStreamWriter::writeAttribute(QByteArrayView writtenName, QStringView value)
{
    const bool cp1251 = m_encoding == XmlEncoding::Windows1251;
    char *const start = room(writtenName.size() + 4 + value.size() * (cp1251 ? kMaxBytesPerUnit1251 : kMaxBytesPerUnit));
    char *out = start;
    *out++ = ' ';
    out = std::copy_n(writtenName.data(), writtenName.size(), out);
    *out++ = '=';
    *out++ = '"';
    out = cp1251 ? writeEscapedAttribute1251(out, value) : writeEscapedAttribute(out, value);
    *out++ = '"';
    m_used += out - start;
}

void XmlStreamWriter::endElement()
{
    if (m_openNameStarts.empty())
        return;
    const std::size_t nameStart = m_openNameStarts.back();
    if (m_startTagOpen) {
        write("/>");
        m_startTagOpen = false;
    } else {
        const qsizetype nameSize = qsizetype(m_openNames.size() - nameStart);
        char *out = room(nameSize + 3);
        *out++ = '<';
        *out++ = '/';
        out = std::copy_n(m_openNames.data() + nameStart, nameSize, out);
        *out = '>';
        m_used += nameSize + 3;
    }
    m_openNames.resize(nameStart);
    m_openNameStarts.pop_back();
}

void XmlStreamWriter::finish()
{
    if (m_finished)
        return;
    while (!m_openNameStarts.empty())
        endElement();
    write("\r\n");
    flush();
    m_finished = true;
}

void XmlStreamWriter::flush()
{
    if (m_used > 0)
        m_sink(QByteArrayView(m_buffer.data(), m_used));
    m_used = 0;
}

void XmlStreamWriter::writeFile(const QString &fileName, XmlEncoding encoding,
                                const std::function<void(XmlStreamWriter &)> &write)
{
    XmlStreamFile file(fileName, encoding);
    write(file.writer());
    file.commit();
}

XmlStreamFile::XmlStreamFile(const QString &fileName, XmlEncoding encoding)
    : m_file(std::make_unique<WholeFileSave>(fileName)),
      m_writer(encoding, [this](QByteArrayView piece) {
          QIODevice &device = m_file->device();
          device.write(piece.data(), piece.size());
          m_notWrittenBack += piece.size();
          if (m_notWrittenBack >= kWriteBackStep) {
              startWritingBack(device);
              m_notWrittenBack = 0;
          }
      })
{
}

XmlStreamFile::~XmlStreamFile() = default;

void XmlStreamFile::commit()
{
    m_writer.finish();
    m_file->commit();
}
