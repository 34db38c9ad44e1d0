#include "AnsiCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiCodec, RoundTripsTheWholeCodePage)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)
            all.append(char(b));
    const QString text = Cp1251::toUnicode(all);
    bool lossless = false;
    EXPECT_EQ(Cp1251::fromUnicode(text, &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Cp1251::toUtf8(all), text.toUtf8());
}

TEST(AnsiCodec, KnownCharacters)
{
    EXPECT_EQ(Cp1251::toUnicode("\xC0\xFF\xA8\xB8\xB9\x88\x96"), q("АяЁё№€–"));
    EXPECT_EQ(Cp1251::toUnicode("\x98"), QString(QChar(0xFFFD)));
}

TEST(AnsiCodec, TextsThatGrowThreefoldDecodeWhole)
{
    // "№" and the unassigned 0x98 take three bytes in UTF-8, ASCII after them one: 56 of them fill
    // twice the input size exactly, so the ASCII tail lies beyond it (found by fuzzing).
    for (const QByteArray &bytes : {QByteArray(56, '\xB9') + QByteArray(20, 'a'), QByteArray(56, '\x98') + QByteArray(20, 'b')}) {
        const QByteArray utf8 = Cp1251::toUtf8(bytes);
        EXPECT_EQ(utf8, Cp1251::toUnicode(bytes).toUtf8());
    }
}

TEST(AnsiCodec, UnmappableCharacters)
{
    bool lossless = true;
    EXPECT_EQ(Cp1251::fromUnicode(q("a™ü"), &lossless), QByteArray("a\x99?"));
    EXPECT_FALSE(lossless);
    // Markup keeps every character: those the code page lacks become references.
    EXPECT_EQ(Cp1251::fromUtf8XmlMarkup(q("<a b=\"Я€ü😀\"/>").toUtf8()),
              QByteArray("<a b=\"\xDF\x88&#252;&#128512;\"/>"));
    EXPECT_EQ(Cp1251::fromUtf8XmlMarkup(QByteArray("x\xFFy")), QByteArray("x&#65533;y"));
}

} // namespace
