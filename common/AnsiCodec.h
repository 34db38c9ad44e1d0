#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// Table-driven windows-1251 <-> UTF-16/UTF-8, the 8-bit code page of the price-base files.
namespace Cp1251 {

// Decodes windows-1251 bytes; every byte maps to a character (0x98 to U+FFFD).
QString toUnicode(QByteArrayView bytes);
// Decodes windows-1251 bytes straight to UTF-8.
QByteArray toUtf8(QByteArrayView bytes);
// Encodes UTF-16; a character that windows-1251 lacks becomes '?' and sets *lossless to false.
QByteArray fromUnicode(QStringView text, bool *lossless = nullptr);
// Encodes UTF-8 text that is XML markup; a character that windows-1251 lacks is written as a
// character reference "&#N;". Invalid UTF-8 sequences become U+FFFD's reference.
QByteArray fromUtf8XmlMarkup(QByteArrayView utf8);
// The byte of every BMP character, 0 where windows-1251 has none (U+0000 too): for writers that
// encode straight into a buffer of their own.
const std::array<std::uint8_t, 65536> &byteTable();

}
