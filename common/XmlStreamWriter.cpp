#include "XmlStreamWriter.h"

#include "AnsiCodec.h"
#include "SaveFile.h"

namespace {

constexpr qsizetype kFlushSize = 1 << 16;

// Escapes an attribute value as the DOM's serialiser does, so both ways give the same bytes.
void appendEscapedAttribute(QByteArray &out, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '"': out.append("&quot;"); break;
        default:
            if (static_cast<unsigned char>(c) < 32) {
                const char ref[] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
                out.append(ref, 5);
            } else {
                out.append(c);
            }
        }
    }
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
    m_buffer.append(' ').append(name).append("=\"");
    appendEscapedAttribute(m_buffer, value.toUtf8());
    m_buffer.append('"');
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
