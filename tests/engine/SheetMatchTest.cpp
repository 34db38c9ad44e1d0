/*
 * Checks matchSheetName against a fixed list of sheet names. An exact name is taken as is and is
 * not approximate. A name that differs only in letter case or surrounding spaces is taken and
 * marked approximate when exactly one sheet fits. Otherwise the call throws an error that names
 * the workbook and lists every sheet.
 */
#include "SheetMatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(SheetMatch, TheSameNameOrTheOnlyOneThatDiffersInCaseOrSpaces)
{
    // "Итог" and "ИТОГ" differ only in case, so an exact "Итог" still resolves while a lowercase
    // request has two candidates and is refused.
    const QStringList names{QStringLiteral("Смета"), QStringLiteral(" Ресурсы "), QStringLiteral("Итог"), QStringLiteral("ИТОГ")};
    struct Case { QString requested; QString name; bool approximate; };
    // " СМЕТА  " shows that spaces on both sides of the request are ignored as well as case, and
    // "ресурсы" shows the same for spaces around the sheet's own name.
    const Case cases[] = {
        {QStringLiteral("Смета"), QStringLiteral("Смета"), false},
        {QStringLiteral("смета"), QStringLiteral("Смета"), true},
        {QStringLiteral(" СМЕТА  "), QStringLiteral("Смета"), true},
        {QStringLiteral("ресурсы"), QStringLiteral(" Ресурсы "), true},
        {QStringLiteral("Итог"), QStringLiteral("Итог"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        const SheetMatch match = matchSheetName(c.requested, names, QStringLiteral("book.xlsx"));
        EXPECT_EQ(match.name.toStdString(), c.name.toStdString());
        EXPECT_EQ(match.approximate, c.approximate);
    }
    // Two sheets differ from it only in case: neither is taken.
    EXPECT_EQ(errorOf([&] { matchSheetName(QStringLiteral("итог"), names, QStringLiteral("dir/book.xlsx")); }).toStdString(),
              "Лист «итог» не найден в книге «dir/book.xlsx»; листы книги: «Смета», « Ресурсы », «Итог», «ИТОГ»");
    // With no sheets at all, the listing in the message reads "нет" instead of a list of names.
    EXPECT_EQ(errorOf([&] { matchSheetName(QStringLiteral("Смета2"), {}, QStringLiteral("book.xlsx")); }).toStdString(),
              "Лист «Смета2» не найден в книге «book.xlsx»; листы книги: нет");
}
