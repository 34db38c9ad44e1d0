/*
 * Tests the --json mode of the command-line tool. Each command, run with --json appended, must
 * exit 0 and print exactly one JSON object on one line. A lambda for each case then checks the
 * object's keys and selected values. The expected key lists are written in alphabetical order,
 * because QJsonObject::keys returns its keys sorted. A second test checks that --json is refused
 * with exit code 2 whenever a file is also sent to "-", the standard output the object occupies.
 */
#include "CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString workbook = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/export-rules.xlsx");
const QString positions = QStringLiteral(SPECEXPORT_TEST_DATA "/estimate/positions_for_pricebase.xml");

// A value that is not an object gives an empty list; keys come back sorted.
QStringList keysOf(const QJsonValue &value)
{
    return value.toObject().keys();
}

// A value that is not an array gives an empty list, and any element that is not a string becomes
// an empty string.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

} // namespace

// Each command with --json prints one object on stdout, with the facts its text form tells.
TEST(JsonOutput, EachCommandPrintsOneObjectWithItsFields)
{
    // The output paths are shared by all cases, and each run overwrites what the earlier one
    // wrote. The "bases" folder does not exist until from-price-list makes it; to-pricebase later
    // writes into it.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString report = dir.filePath(QStringLiteral("rows.csv"));
    const QString folder = dir.filePath(QStringLiteral("bases"));
    // These are the keys every writing command reports, already in sorted order so they compare
    // directly with keys().
    const QStringList summaryKeys{QStringLiteral("counts"), QStringLiteral("files"), QStringLiteral("leftOut"), QStringLiteral("warnings")};
    struct Case
    {
        const char *name;
        QStringList arguments;
        std::function<void(const QJsonObject &)> check;
    };
    const Case cases[] = {
        {"sheets",
         {QStringLiteral("sheets"), workbook},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.value(QStringLiteral("workbook")).toString(), workbook);
             EXPECT_EQ(texts(o.value(QStringLiteral("sheets"))),
                       (QStringList{QStringLiteral("Смета"), QStringLiteral("Ресурсы"), QStringLiteral("До позиций"), QStringLiteral("Цены"),
                                    QStringLiteral("Скрытые"), QStringLiteral("Пустой")}));
         }},
        {"preview",
         {QStringLiteral("preview"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3"), QStringLiteral("--rows=3"),
          QStringLiteral("--columns=Number=A,Code=B,Caption=C,Count=E")},
         [&](const QJsonObject &o) {
             // The exact key set means preview adds no field beyond these and drops none.
             EXPECT_EQ(o.keys(), (QStringList{QStringLiteral("cellMessages"), QStringLiteral("columns"), QStringLiteral("firstRow"),
                                              QStringLiteral("lastRow"), QStringLiteral("problems"), QStringLiteral("rows"),
                                              QStringLiteral("sheet"), QStringLiteral("workbook")}));
             EXPECT_EQ(o.value(QStringLiteral("sheet")).toString(), QStringLiteral("Смета"));
             EXPECT_EQ(o.value(QStringLiteral("firstRow")).toInt(), 3);
             EXPECT_EQ(o.value(QStringLiteral("columns")).toObject(),
                       (QJsonObject{{QStringLiteral("Number"), QStringLiteral("A")}, {QStringLiteral("Code"), QStringLiteral("B")},
                                    {QStringLiteral("Caption"), QStringLiteral("C")}, {QStringLiteral("Count"), QStringLiteral("E")}}));
             const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
             ASSERT_EQ(rows.size(), 3);
             // Row 1 comes before --first-row=3, so it is skipped with chapter and position 0.
             // Empty cells still appear in values, as empty strings.
             EXPECT_EQ(rows[0].toObject(), (QJsonObject{{QStringLiteral("row"), 1},
                                                        {QStringLiteral("result"), QStringLiteral("пропущена")},
                                                        {QStringLiteral("chapter"), 0},
                                                        {QStringLiteral("position"), 0},
                                                        {QStringLiteral("reason"), QStringLiteral("до первой строки данных")},
                                                        {QStringLiteral("values"), QJsonObject{{QStringLiteral("Number"), QStringLiteral("Ведомость объёмов работ")},
                                                                                               {QStringLiteral("Code"), QString()},
                                                                                               {QStringLiteral("Caption"), QString()},
                                                                                               {QStringLiteral("Count"), QString()}}}}));
             // The third row returned is reported as position 1, carrying its code from column B.
             const QJsonObject position = rows[2].toObject();
             EXPECT_EQ(position.value(QStringLiteral("result")).toString(), QStringLiteral("позиция"));
             EXPECT_EQ(position.value(QStringLiteral("position")).toInt(), 1);
             EXPECT_EQ(position.value(QStringLiteral("values")).toObject().value(QStringLiteral("Code")).toString(), QStringLiteral("01-01-001-01"));
             // Every problem present must have exactly these keys; an empty problems array also
             // passes.
             for (const QJsonValue &problem : o.value(QStringLiteral("problems")).toArray())
                 EXPECT_EQ(keysOf(problem), (QStringList{QStringLiteral("code"), QStringLiteral("column"), QStringLiteral("count"),
                                                         QStringLiteral("row"), QStringLiteral("text")}));
         }},
        {"export",
         {QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3"), QStringLiteral("--out"), out,
          QStringLiteral("--report"), report},
         [&](const QJsonObject &o) {
             // Export adds problems to the shared keys, and sorting the list matches the order
             // keys() returns.
             QStringList keys = summaryKeys + QStringList{QStringLiteral("problems")};
             keys.sort();
             EXPECT_EQ(o.keys(), keys);
             // Files are listed in the order out, then report.
             EXPECT_EQ(texts(o.value(QStringLiteral("files"))), (QStringList{out, report}));
             EXPECT_EQ(o.value(QStringLiteral("counts")).toObject(),
                       (QJsonObject{{QStringLiteral("chapters"), 3}, {QStringLiteral("headers"), 2}, {QStringLiteral("positions"), 7},
                                    {QStringLiteral("resourceLines"), 0}, {QStringLiteral("skippedRows"), 5}}));
             EXPECT_EQ(texts(o.value(QStringLiteral("warnings"))), QStringList());
         }},
        {"pricebase info",
         {QStringLiteral("pricebase"), QStringLiteral("info"), priceBaseFile("machines.xml")},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.keys(), (QStringList{QStringLiteral("attributes"), QStringLiteral("containers"), QStringLiteral("file"),
                                              QStringLiteral("kind"), QStringLiteral("zones")}));
             EXPECT_EQ(o.value(QStringLiteral("kind")).toString(), QStringLiteral("данные нормативной базы, тип Machines"));
             // Each container reports counts of chapters, elements and outlays.
             EXPECT_EQ(keysOf(o.value(QStringLiteral("containers")).toObject().value(QStringLiteral("Chapters"))),
                       (QStringList{QStringLiteral("chapters"), QStringLiteral("elements"), QStringLiteral("outlays")}));
         }},
        {"pricebase rewrite",
         {QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("rates.xml"), QStringLiteral("--out"), out},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.keys(), summaryKeys);
             EXPECT_EQ(texts(o.value(QStringLiteral("files"))), QStringList{out});
             EXPECT_EQ(o.value(QStringLiteral("counts")).toObject(),
                       (QJsonObject{{QStringLiteral("chapters"), 2}, {QStringLiteral("elements"), 3}, {QStringLiteral("outlays"), 2}}));
         }},
        {"pricebase from-price-list, no file list on stdout",
         {QStringLiteral("pricebase"), QStringLiteral("from-price-list"), priceBaseFile("price.xml"), QStringLiteral("--out-dir"), folder},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.keys(), summaryKeys);
             // Only at least one file is required here, so the check does not depend on how many
             // resource lists the price list holds.
             EXPECT_GE(o.value(QStringLiteral("files")).toArray().size(), 1);
         }},
        {"estimate to-pricebase, with what it left out",
         {QStringLiteral("estimate"), QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), folder, QStringLiteral("--type=ERs")},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.keys(), summaryKeys);
             // The positions file contains one position with a short code, so leftOut cannot be
             // empty. Each reason entry must carry both its reason and a non-empty item list.
             const QJsonObject leftOut = o.value(QStringLiteral("leftOut")).toObject();
             ASSERT_FALSE(leftOut.isEmpty());
             for (const QString &key : leftOut.keys()) {
                 EXPECT_EQ(keysOf(leftOut.value(key)), (QStringList{QStringLiteral("items"), QStringLiteral("reason")}));
                 EXPECT_FALSE(leftOut.value(key).toObject().value(QStringLiteral("items")).toArray().isEmpty());
             }
         }},
        {"estimate from-pricebase",
         {QStringLiteral("estimate"), QStringLiteral("from-pricebase"), priceBaseFile("rates.xml"), QStringLiteral("--out"), out},
         [&](const QJsonObject &o) {
             EXPECT_EQ(o.keys(), summaryKeys);
             // from-pricebase counts only chapters and positions.
             EXPECT_EQ(keysOf(o.value(QStringLiteral("counts"))), (QStringList{QStringLiteral("chapters"), QStringLiteral("positions")}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // --json is appended after every other argument, so it is accepted anywhere in the list.
        const Result r = run(c.arguments + QStringList{QStringLiteral("--json")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QJsonParseError error;
        // The raw bytes are parsed, so any text printed before or after the object would make
        // parsing fail.
        const QJsonDocument document = QJsonDocument::fromJson(r.outBytes, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        ASSERT_TRUE(document.isObject());
        // One object on one line.
        EXPECT_EQ(r.outBytes.count('\n'), 1);
        c.check(document.object());
    }
}

// The standard output carries the object: no file may go there beside it.
TEST(JsonOutput, NoFileOnTheStandardOutputBesideIt)
{
    // Each call sends a written file to "-" together with --json: --out in three calls and
    // --report in one export call.
    const QStringList calls[] = {
        {QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out=-"), QStringLiteral("--json")},
        {QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out=o.xml"), QStringLiteral("--report=-"),
         QStringLiteral("--json")},
        {QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("rates.xml"), QStringLiteral("--out=-"), QStringLiteral("--json")},
        {QStringLiteral("estimate"), QStringLiteral("from-pricebase"), priceBaseFile("rates.xml"), QStringLiteral("--out=-"), QStringLiteral("--json")},
    };
    for (const QStringList &arguments : calls) {
        const Result r = run(arguments);
        // This is a usage error, exit code 2, reported before anything is written.
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("при --json"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}
