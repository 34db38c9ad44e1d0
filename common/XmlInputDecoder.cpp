#include "XmlInputDecoder.h"

#include "AnsiCodec.h"
#include "Exception.h"

namespace {

// The value of encoding="..." in an XML declaration at the start of bytes, or empty.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    const QByteArrayView decl = bytes.first(end < 0 ? std::min<qsizetype>(bytes.size(), 256) : end);
    qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '=' || decl[at] == '\t'))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return {};
    const char quote = decl[at];
    const qsizetype close = decl.indexOf(quote, at + 1);
    return close < 0 ? QByteArray() : decl.sliced(at + 1, close - at - 1).toByteArray();
}

// Whether the encoding named so decodes one byte to one character, ASCII bytes to themselves and no
// other byte to ASCII, also within a run of bytes: no shift sequences, no bytes that pair.
bool singleByteOverAscii(const char *name)
{
    QByteArray probe;
    for (int b = 0; b < 256; ++b)
        probe += char(b);
    // The shifts of ISO-2022, HZ and UTF-7, which turn ASCII bytes into other characters.
    probe += "\x1B$B<>\x1B(B\x0E<>\x0F~{<>~}+ADw-<";
    QString alone;
    for (const char byte : probe) {
        QStringDecoder decoder(name);
        const QString character = decoder(QByteArrayView(&byte, 1));
        const auto code = character.isEmpty() ? 0 : character[0].unicode();
        if (character.size() != 1 || (static_cast<unsigned char>(byte) < 0x80) != (code < 0x80)
            || (code < 0x80 && code != static_cast<unsigned char>(byte)))
            return false;
        alone += character;
    }
    QStringDecoder decoder(name);
    return QString(decoder(probe)) == alone;
}

} // namespace

XmlEncoding xmlEncodingFromName(QByteArray name)
{
    name = name.trimmed().toLower();
    if (name == "windows-1251" || name == "cp1251" || name == "x-cp1251")
        return XmlEncoding::Windows1251;
    return XmlEncoding::Utf8;
}

XmlInputDecoder::XmlInputDecoder(QByteArrayView head, const QString &sourceName)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return;
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        m_kind = Kind::Other;
        m_decoder.emplace(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return;
    }
    const QByteArray declared = declaredEncoding(head).toLower();
    if (declared.isEmpty() || declared == "utf-8" || declared == "utf8")
        return;
    if (xmlEncodingFromName(declared) == XmlEncoding::Windows1251) {
        m_kind = Kind::Windows1251;
        m_encoding = XmlEncoding::Windows1251;
    } else if (declared == "iso-8859-1" || declared == "latin1" || declared == "us-ascii") {
        m_kind = Kind::Latin1;
    } else {
        m_kind = Kind::Other;
        m_decoder.emplace(declared.constData());
        if (!m_decoder->isValid())
            throw Exception(QStringLiteral("Файл «%1» записан в неподдерживаемой кодировке %2")
                                .arg(sourceName, QString::fromLatin1(declared)));
        m_declared = declared;
    }
}

bool XmlInputDecoder::keepsAscii() const
{
    if (m_kind != Kind::Other)
        return true;
    return !m_declared.isEmpty() && singleByteOverAscii(m_declared.constData());
}

QByteArray XmlInputDecoder::decodeWhole(const QByteArray &bytes)
{
    if (m_kind == Kind::Utf8 && !bytes.startsWith("\xEF\xBB\xBF")) {
        m_started = true;
        return bytes;
    }
    QByteArray out;
    decode(bytes, out);
    return out;
}

void XmlInputDecoder::decode(QByteArrayView piece, QByteArray &out)
{
    const bool first = !m_started;
    m_started = true;
    switch (m_kind) {
    case Kind::Utf8:
        if (first && piece.startsWith("\xEF\xBB\xBF"))
            piece = piece.sliced(3);
        out.append(piece);
        break;
    case Kind::Windows1251:
        out.append(Cp1251::toUtf8(piece));
        break;
    case Kind::Latin1:
        out.append(QString::fromLatin1(piece).toUtf8());
        break;
    case Kind::Other:
        // The decoder keeps a character split between pieces for the next one and drops the byte order mark.
        out.append(QString((*m_decoder)(piece)).toUtf8());
        break;
    }
}
