#include "XmlFileReader.h"

#include "AnsiCodec.h"
#include "Exception.h"
#include "InputFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr qint64 kPieceSize = 1 << 20;

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool allSpace(std::string_view text)
{
    for (char c : text)
        if (!isXmlSpace(c))
            return false;
    return true;
}

QString fromSource(std::string_view raw, bool singleByte)
{
    const QByteArrayView bytes(raw.data(), qsizetype(raw.size()));
    return singleByte ? Cp1251::toUnicode(bytes) : QString::fromUtf8(bytes);
}

// Whether raw character data reads as it stands, without references or white space to normalise.
bool readsAsWritten(std::string_view raw, bool attribute)
{
    return std::none_of(raw.begin(), raw.end(), [attribute](char c) {
        return c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n'));
    });
}

// Character data as a tree holds it: references resolved, a line end ("\r\n" or "\r") read as "\n";
// in an attribute value every white-space character written in the file becomes a space.
QString decodedCharacterData(std::string_view raw, bool attribute, bool singleByte)
{
    const auto special = [attribute](char c) {
        return c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n'));
    };
    if (readsAsWritten(raw, attribute))
        return fromSource(raw, singleByte);
    QString out;
    out.reserve(qsizetype(raw.size()));
    size_t run = 0;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (!special(c)) {
            ++i;
            continue;
        }
        out += fromSource(raw.substr(run, i - run), singleByte);
        if (c == '&') {
            char32_t code = 0;
            const size_t length = XmlScanner::referenceAt(raw, i, code);
            if (length == 0) {
                out += QLatin1Char('&');
                ++i;
            } else {
                const bool valid = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
                out += QString::fromUcs4(valid ? &code : U"\uFFFD", 1);
                i += length;
            }
        } else {
            const bool lineEnd = c == '\r' || c == '\n';
            out += attribute || !lineEnd ? QLatin1Char(' ') : QLatin1Char('\n');
            i += c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        }
        run = i;
    }
    out += fromSource(raw.substr(run), singleByte);
    return out;
}

} // namespace

XmlFileReader::XmlFileReader(const QString &fileName)
    : m_fileName(fileName), m_file(fileName), m_scanner(XmlScanner::forDocument(fileName)), m_pieceSize(kPieceSize)
{
    openInputFile(m_file, fileName, QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_raw.resize(qsizetype(std::min(m_pieceSize, std::max<qint64>(m_file.size(), 1))));
    const qint64 got = m_file.read(m_raw.data(), m_raw.size());
    if (got < 0)
        throw inputReadFailure(m_file, fileName);
    m_raw.truncate(qsizetype(got));
    m_decoder = std::make_unique<XmlInputDecoder>(m_raw, fileName);
    // windows-1251, which price-base files are written in, is scanned as it is: every byte is a character.
    m_singleByte = m_decoder->encoding() == XmlEncoding::Windows1251;
    if (m_singleByte) {
        m_scanner = XmlScanner::forDocument(fileName, true);
        m_buffer = m_raw;
    } else {
        m_decoder->decode(m_raw, m_buffer);
    }
    m_scanner.feed(m_buffer.constData(), m_buffer.constData() + m_buffer.size(), m_file.atEnd());
}

XmlFileReader::~XmlFileReader() = default;

void XmlFileReader::refill()
{
    const size_t consumed = m_scanner.consumed();
    if (consumed == 0)
        m_pieceSize *= 2; // a token longer than the piece: read more at once rather than rescan it often
    // What the scanner has not consumed moves to the front in place: a token as long as the file is held
    // once, never copied beside itself.
    const qsizetype rest = m_buffer.size() - qsizetype(consumed);
    if (consumed > 0) {
        char *data = m_buffer.data();
        std::memmove(data, data + consumed, size_t(rest));
        m_buffer.truncate(rest);
    }
    m_buffer.reserve(rest + qsizetype(m_pieceSize));
    // Read in bounded steps, so that the raw bytes beside the buffer stay small however large the piece.
    qint64 total = 0;
    bool end = false;
    while (total < m_pieceSize && !end) {
        const qint64 step = std::min(m_pieceSize - total, kPieceSize);
        qint64 got;
        if (m_singleByte) {
            const qsizetype at = m_buffer.size();
            m_buffer.resize(at + qsizetype(step));
            got = m_file.read(m_buffer.data() + at, step);
            m_buffer.truncate(at + qsizetype(std::max<qint64>(got, 0)));
        } else {
            m_raw.resize(qsizetype(step));
            got = m_file.read(m_raw.data(), step);
            if (got > 0)
                m_decoder->decode(QByteArrayView(m_raw).first(qsizetype(got)), m_buffer);
        }
        if (got < 0)
            throw inputReadFailure(m_file, m_fileName);
        total += got;
        end = got == 0 || m_file.atEnd();
    }
    m_scanner.feed(m_buffer.constData(), m_buffer.constData() + m_buffer.size(), end);
}

XmlReader::Node XmlFileReader::next()
{
    try {
        const Node node = nextNode();
        if (node == Node::StartElement || node == Node::Text)
            ++m_nodesRead;
        return node;
    } catch (const std::bad_alloc &) {
        // A token as long as a huge file is held whole.
        m_refused = true;
        throw Exception(outOfMemoryMessage(m_fileName));
    } catch (...) {
        m_refused = true;
        throw;
    }
}

XmlReader::Node XmlFileReader::nextNode()
{
    if (!m_converted.empty())
        m_converted.clear();
    // An end element keeps its level until the reader moves on.
    if (m_closed) {
        m_closed = false;
        --m_depth;
    }
    // The scanner checks the structure: what it hands out lies inside the one root element.
    for (;;) {
        switch (m_scanner.next()) {
        case XmlScanner::Token::NeedMore:
            refill();
            continue;
        case XmlScanner::Token::StartElement:
            ++m_depth;
            return Node::StartElement;
        case XmlScanner::Token::EndElement:
            m_closed = true;
            return Node::EndElement;
        case XmlScanner::Token::Text:
            if (!m_scanner.isCData() && allSpace(m_scanner.text()))
                continue;
            return Node::Text;
        case XmlScanner::Token::End:
            return Node::End;
        }
    }
}

QString XmlFileReader::attributeValue(int index) const
{
    const std::string_view raw = m_scanner.attributeValue(index);
    if (m_scanner.attributeReadsAsWritten(index))
        return fromSource(raw, m_singleByte);
    return decodedCharacterData(raw, true, m_singleByte);
}

bool XmlFileReader::attributeBytes(int index, std::string_view &bytes, XmlEncoding &encoding) const
{
    bytes = m_scanner.attributeValue(index);
    // The scanner hands windows-1251 over as it is and every other encoding as UTF-8.
    encoding = m_singleByte ? XmlEncoding::Windows1251 : XmlEncoding::Utf8;
    return m_scanner.attributeReadsAsWritten(index) || readsAsWritten(bytes, true);
}

std::string_view XmlFileReader::name() const
{
    return inUtf8(m_scanner.name(), m_scanner.nameIsAscii());
}

std::string_view XmlFileReader::attributeName(int index) const
{
    return inUtf8(m_scanner.attributeName(index), m_scanner.attributeNameIsAscii(index));
}

std::string_view XmlFileReader::converted(std::string_view name) const
{
    m_converted.push_back(Cp1251::toUnicode(QByteArrayView(name.data(), qsizetype(name.size()))).toStdString());
    return m_converted.back();
}

QString XmlFileReader::text() const
{
    const std::string_view raw = m_scanner.text();
    if (m_scanner.isCData())
        return fromSource(raw, m_singleByte);
    return decodedCharacterData(raw, false, m_singleByte);
}
