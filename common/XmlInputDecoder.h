#pragma once

#include "XmlDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

// Turns the bytes of an XML file into UTF-8, piece by piece, in the encoding that its byte order mark
// or declaration names (UTF-8 when neither does): UTF-8, UTF-16, windows-1251, ISO-8859-1 and whatever
// else Qt can decode.
class XmlInputDecoder
{
public:
    // Chooses the encoding from the start of the file (the byte order mark and the declaration, whole
    // when it is there). Throws Exception naming sourceName for an encoding that cannot be decoded.
    XmlInputDecoder(QByteArrayView head, const QString &sourceName);

    // The encoding the document is saved in again: windows-1251 when it was read so, else UTF-8.
    XmlEncoding encoding() const { return m_encoding; }
    // Whether the markup of the file can be found in its bytes as they are: every ASCII byte stands for
    // its own character and no other byte stands for one (UTF-8, windows-1251, ISO-8859-1 and other
    // code pages built on ASCII; not UTF-16 or the multi-byte Asian encodings).
    bool keepsAscii() const;
    // Appends the UTF-8 form of the next piece of the file to out; pieces may split any character.
    void decode(QByteArrayView piece, QByteArray &out);
    // The UTF-8 form of a whole file: bytes themselves, not a copy, when they are UTF-8 already.
    QByteArray decodeWhole(const QByteArray &bytes);

private:
    enum class Kind { Utf8, Windows1251, Latin1, Other };
    Kind m_kind = Kind::Utf8;
    XmlEncoding m_encoding = XmlEncoding::Utf8;
    bool m_started = false;
    QByteArray m_declared; // the name of an Other encoding taken from the declaration
    std::optional<QStringDecoder> m_decoder;
};

// The encoding a declared name stands for when saving: windows-1251 for its names, else UTF-8.
XmlEncoding xmlEncodingFromName(QByteArray name);
