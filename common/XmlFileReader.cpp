#include "XmlFileReader.h"

#include "AnsiCodec.h"
#include "Exception.h"
#include "InputFile.h"

#include <algorithm>
#include <cstring>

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
    // A new buffer: the scanner looks back at the one it had when it is fed the next.
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(qsizetype(consumed));
    QByteArray next;
    qint64 got = 0;
    if (m_singleByte) {
        next.resize(rest.size() + qsizetype(m_pieceSize));
        std::memcpy(next.data(), rest.data(), size_t(rest.size()));
        got = m_file.read(next.data() + rest.size(), m_pieceSize);
        next.truncate(rest.size() + std::max<qsizetype>(qsizetype(got), 0));
    } else {
        m_raw.resize(qsizetype(m_pieceSize));
        got = m_file.read(m_raw.data(), m_raw.size());
        next.reserve(rest.size() + qsizetype(got) * 2);
        next.append(rest);
        if (got > 0)
            m_decoder->decode(QByteArrayView(m_raw).first(qsizetype(got)), next);
    }
    if (got < 0)
        throw inputReadFailure(m_file, m_fileName);
    m_scanner.feed(next.constData(), next.constData() + next.size(), got == 0 || m_file.atEnd());
    m_buffer = std::move(next);
}

void XmlFileReader::fail(const QString &what) const
{
    m_scanner.failHere(what);
}

XmlReader::Node XmlFileReader::next()
{
    try {
        const Node node = nextNode();
        if (node == Node::StartElement || node == Node::Text)
            ++m_nodesRead;
        return node;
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
    for (;;) {
        switch (m_scanner.next()) {
        case XmlScanner::Token::NeedMore:
            refill();
            continue;
        case XmlScanner::Token::StartElement: {
            if (m_depth == 0 && m_rootSeen)
                fail(QStringLiteral("элемент после корневого элемента"));
            m_rootSeen = true;
            const std::string_view name = m_scanner.name();
            m_openStarts.push_back(m_openNames.size());
            m_openNames.append(name);
            ++m_depth;
            return Node::StartElement;
        }
        case XmlScanner::Token::EndElement: {
            const std::string_view name = m_scanner.name();
            if (m_depth == 0)
                fail(QStringLiteral("лишний закрывающий тег"));
            const size_t start = m_openStarts.back();
            if (std::string_view(m_openNames).substr(start) != name)
                fail(QStringLiteral("закрывающий тег «%1» не соответствует открывающему «%2»")
                         .arg(QString::fromUtf8(name.data(), qsizetype(name.size())),
                              QString::fromUtf8(m_openNames.data() + start, qsizetype(m_openNames.size() - start))));
            m_openNames.resize(start);
            m_openStarts.pop_back();
            m_closed = true;
            return Node::EndElement;
        }
        case XmlScanner::Token::Text:
            if (!m_scanner.isCData() && allSpace(m_scanner.text()))
                continue;
            if (m_depth == 0)
                fail(QStringLiteral("текст вне корневого элемента"));
            return Node::Text;
        case XmlScanner::Token::End:
            if (m_depth > 0)
                fail(QStringLiteral("незакрытый элемент «%1»")
                         .arg(QString::fromUtf8(m_openNames.data() + m_openStarts.back(),
                                                qsizetype(m_openNames.size() - m_openStarts.back()))));
            if (!m_rootSeen)
                throw Exception(QStringLiteral("«%1» не содержит корневого элемента").arg(m_fileName));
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
