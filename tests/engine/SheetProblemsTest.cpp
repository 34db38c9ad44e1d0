/*
 * Writes small worksheets as XML in code, saves each as a one-sheet workbook, reads it back as a
 * SheetSnapshot and compares what findSheetProblems reports for a mapped ExportRequest. Each
 * problem is rendered by describe as "code row column: text", so one joined string shows every
 * difference. Each table case starts from baseRequest and may change it through adjust. Further
 * tests check that an invalid row number is thrown rather than reported, that the realistic bill
 * mapped by proposeMapping only has subtotals and signatures left once skipTotals is set, and that
 * a cancelled scan yields an empty list.
 */
#include "ColumnRules.h"
#include "ExportSettings.h"
#include "MappingProposal.h"
#include "RegionalSettings.h"
#include "SheetHead.h"
#include "SheetSnapshot.h"
#include "SheetProblems.h"
#include "TestPackage.h"
#include "TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A row of a hand-written worksheet: cells as "E2=2.5" (a number) or "C2:text" (an inline text).
QByteArray rowXml(int row, std::initializer_list<const char *> cells, bool hidden = false)
{
    // The row becomes hidden only when the flag is set, so every other row stays visible in the
    // snapshot.
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + '"' + (hidden ? " hidden=\"1\"" : "") + '>';
    for (const char *c : cells) {
        const QByteArray cell(c);
        // A cell spec is a text cell only if it has a ':' after at least one character and that
        // ':' comes before any '='. For example, "C2:Работа" gives an inline string, "E2=2.5"
        // gives a numeric <v>, and "C2:a=b" gives the text "a=b".
        const qsizetype text = cell.indexOf(':');
        const qsizetype number = cell.indexOf('=');
        if (text > 0 && (number < 0 || text < number))
            xml += "<c r=\"" + cell.left(text) + "\" t=\"inlineStr\"><is><t>" + cell.mid(text + 1) + "</t></is></c>";
        else
            xml += "<c r=\"" + cell.left(number) + "\"><v>" + cell.mid(number + 1) + "</v></c>";
    }
    // The cells are written in the order given and are not sorted, so callers list them left to
    // right.
    return xml + "</row>";
}

// A header and three positions in A (number), B (code), C (caption), D (unit), E (quantity), F (price).
QByteArray positionRows(int first = 2)
{
    // The header goes one row above the first position. The default first=2 gives a header in row
    // 1 and positions in rows 2–4, while positionRows(4) gives a header in row 3 and positions in
    // rows 4–6.
    QByteArray xml = rowXml(first - 1, {"A1:№", "B1:Шифр", "C1:Наименование", "D1:Ед. изм.", "E1:Кол-во", "F1:Цена"});
    for (int i = 0; i < 3; ++i) {
        const QByteArray r = QByteArray::number(first + i);
        // Position i gets number i+1 and code "01-01-00i" (01-01-000, 01-01-001, 01-01-002), and
        // always the quantity 2.5 and the price 100.
        xml += rowXml(first + i, {("A" + r + "=" + QByteArray::number(i + 1)).constData(), ("B" + r + ":01-01-00" + QByteArray::number(i)).constData(),
                                  ("C" + r + ":Работа").constData(), ("D" + r + ":м3").constData(), ("E" + r + "=2.5").constData(),
                                  ("F" + r + "=100").constData()});
    }
    return xml;
}

// One table row: a worksheet body, an optional change to the request, and the exact problems
// expected in order.
struct ProblemCase
{
    const char *name;
    QByteArray sheetData;
    // May be empty, in which case baseRequest is used unchanged.
    std::function<void(ExportRequest &)> adjust;
    QStringList expected; // "code row column: text"
    // Raw XML handed to TestPackage::worksheet together with the rows. The cases use before for a
    // <cols> block that hides a column and after for a <mergeCells> block.
    QByteArray before = {};
    QByteArray after = {};
};

QStringList describe(const std::vector<SheetProblem> &problems)
{
    QStringList lines;
    for (const SheetProblem &p : problems)
        lines << QStringLiteral("%1 %2 %3: %4").arg(sheetProblemCode(p.kind)).arg(p.row).arg(p.column).arg(p.text);
    return lines;
}

// Rates, first data row 2; A number, B code, C caption, D unit, E quantity, F direct costs, nothing else.
ExportRequest baseRequest(const QString &workbook)
{
    ExportRequest r;
    r.workbookFileName = workbook;
    r.sheetName = QStringLiteral("Лист1");
    r.firstRow = 2;
    // Columns are numbered from 1 (A=1), and 0 leaves a kind unmapped, as the cases that set scPZ
    // or scUnit to 0 show.
    r.columns[scNumber] = 1;
    r.columns[scCode] = 2;
    r.columns[scCaption] = 3;
    r.columns[scUnit] = 4;
    r.columns[scCount] = 5;
    r.columns[scPZ] = 6;
    return r;
}

} // namespace

TEST(SheetProblems, SaysWhatLooksWrongAndWhere)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QByteArray manyTotals;
    // Rows 2–24 give 23 rows that each have only the caption "Итого" and a number in G, so all of
    // them are empty positions of one kind.
    for (int r = 2; r <= 24; ++r)
        manyTotals += rowXml(r, {("C" + QByteArray::number(r) + ":Итого").constData(), ("G" + QByteArray::number(r) + "=5").constData()});
    const ProblemCase cases[] = {
        {"a well-mapped sheet", positionRows(), {}, {}},
        {"first row past the data", positionRows(), [](ExportRequest &r) { r.firstRow = 10; },
         {QStringLiteral("first-row-past-data 0 0: Первая строка данных 10 ниже последней строки листа (4): выгружать нечего"),
          QStringLiteral("row-before-first-row 2 0: Строка 2 выше первой строки данных (10) похожа на позицию: «Работа»"),
          QStringLiteral("row-before-first-row 3 0: Строка 3 выше первой строки данных (10) похожа на позицию: «Работа»"),
          QStringLiteral("row-before-first-row 4 0: Строка 4 выше первой строки данных (10) похожа на позицию: «Работа»")}},
        // The header and the row numbering the columns do not look like positions.
        {"positions above the first row", rowXml(1, {"A1=1", "B1=2", "C1=3", "D1=4", "E1=5", "F1=6"}) + positionRows(3),
         [](ExportRequest &r) { r.firstRow = 5; },
         {QStringLiteral("row-before-first-row 3 0: Строка 3 выше первой строки данных (5) похожа на позицию: «Работа»"),
          QStringLiteral("row-before-first-row 4 0: Строка 4 выше первой строки данных (5) похожа на позицию: «Работа»")}},
        {"last row above the first", positionRows(), [](ExportRequest &r) { r.lastRow = 1; },
         {QStringLiteral("last-row-above-first-row 0 0: Последняя строка данных 1 выше первой (2): выгружать нечего")}},
        {"a column beyond the sheet and two kinds on one column", positionRows(),
         [](ExportRequest &r) {
             // Column H (8) lies past the sheet's last column F, and scTZ on E (5) collides with
             // scCount, which baseRequest already put there.
             r.columns[scComment] = 8;
             r.columns[scTZ] = 5;
         },
         {QStringLiteral("column-beyond-sheet 0 8: Столбец H для «Примечание» за последним столбцом листа (F)"),
          QStringLiteral("shared-column 0 5: Столбец E задан сразу для «Количество», «ТЗ»")}},
        {"an empty mapped column, a hidden one", positionRows() + rowXml(1, {"H1:Прим."}), [](ExportRequest &r) { r.columns[scComment] = 7; },
         {QStringLiteral("empty-column 0 7: Столбец G («Примечание») пуст во всех позициях: столбец скрыт")},
         "<cols><col min=\"7\" max=\"7\" hidden=\"1\"/></cols>"},
        // The default columns put the total into every caption.
        {"numbers in a caption column, none in a quantity column",
         positionRows() + rowXml(5, {"A5=4", "B5:01-02", "C5:Работа", "D5:м3", "E5=1", "F5=3", "G5=300"}),
         [](ExportRequest &r) {
             // Caption1 on F (prices) holds only numbers and Count on D (units) holds none. PZ and
             // Unit are unmapped so they raise no other problems.
             r.columns[scCaption1] = 6;
             r.columns[scPZ] = 0;
             r.columns[scCount] = 4;
             r.columns[scUnit] = 0;
         },
         {QStringLiteral("no-numbers 0 4: В столбце D («Количество») нет ни одного числа"),
          QStringLiteral("numbers-only 0 6: В столбце F («Наименование (доп. столбец)») только числа")}},
        // A hidden helper column G makes the sheet wider than the chapter's merged cells.
        {"a chapter skipped by the merge rule", rowXml(2, {"A2:Раздел 1. Земляные работы"}) + positionRows(4)
                                                    + rowXml(3, {"G3:служебный"}),
         {},
         {QStringLiteral("chapter-skipped 2 0: Строка 2 «Раздел 1. Земляные работы» пропущена: ячейка A объединена до "
                         "столбца F, а раздел должен занимать всю ширину листа, до столбца G (столбец G скрыт)")},
         "<cols><col min=\"7\" max=\"7\" hidden=\"1\"/></cols>", "<mergeCells><mergeCell ref=\"A2:F2\"/></mergeCells>"},
        {"a hidden row that is exported", rowXml(2, {"A2=1", "B2:01", "C2:Видимая", "D2:м", "E2=1", "F2=1"})
                                               + rowXml(3, {"A3=2", "B3:02", "C3:Скрытая", "D3:м", "E3=1", "F3=1"}, true),
         {}, {QStringLiteral("hidden-row-exported 3 0: Скрытая строка 3 будет выгружена: позиция 2")}},
        // E3 holds a number no spreadsheet writes; F4 a formula's error.
        {"cells that cannot be read",
         rowXml(2, {"A2=1", "B2:01", "C2:Работа", "D2:м", "E2=1", "F2=2"}) + rowXml(3, {"A3=2", "B3:02", "C3:Работа", "E3=12,5"})
             + "<row r=\"4\"><c r=\"A4\"><v>3</v></c><c r=\"E4\"><v>1</v></c><c r=\"F4\" t=\"e\"><v>#VALUE!</v></c></row>",
         {},
         {QStringLiteral("unreadable-cell 3 5: Ячейка E3 не прочитана: «Количество» будет пустым"),
          QStringLiteral("error-cell 4 6: В ячейке F4 ошибка #VALUE!: «ПЗ» будет пустым")}},
        {"positions without code, unit and quantity",
         positionRows() + rowXml(5, {"C5:Итого по разделу 1", "G5=250"}) + rowXml(6, {"C6:Примечание к смете", "G6:см. лист 2"}),
         {},
         {QStringLiteral("empty-position 5 0: Строка 5: позиция без шифра, единицы и количества «Итого по разделу 1» — похоже "
                         "на итог или подпись"),
          QStringLiteral("empty-position 6 0: Строка 6: позиция без шифра, единицы и количества «Примечание к смете»")}},
        {"subtotals skipped", positionRows() + rowXml(5, {"C5:Итого по разделу 1", "G5=250"}),
         [](ExportRequest &r) { r.skipTotals = true; }, {}},
        {"rows of one kind beyond the limit", manyTotals, [](ExportRequest &r) { r.columns = {}, r.columns[scCaption] = 3; },
         [] {
             QStringList lines;
             // The summary line hard-codes 22 and a count of 3, which holds only when
             // maxProblemRows is 20. In that case rows 2–21 are listed one by one and rows 22–24
             // are folded into one line that names the first of them.
             for (int r = 2; r < 2 + maxProblemRows; ++r)
                 lines << QStringLiteral("empty-position %1 0: Строка %1: позиция без шифра, единицы и количества «Итого» — "
                                         "похоже на итог или подпись").arg(r);
             return lines << QStringLiteral("empty-position 22 0: Ещё строк того же рода: 3, первая — 22");
         }()},
        {"no data rows", rowXml(1, {"A1:Шапка", "F1:Цена"}) + rowXml(2, {"C2:одно значение"}), {},
         {QStringLiteral("no-data-rows 0 0: Ни одна строка не станет разделом или позицией: выгружать нечего")}},
        {"an empty sheet", QByteArray(), {}, {QStringLiteral("no-data-rows 0 0: Лист пуст: выгружать нечего")}},
    };
    for (const ProblemCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString workbook = dir.filePath(QStringLiteral("sheet.xlsx"));
        // Every case gets a fresh directory and workbook, so no file is shared between cases.
        TestPackage::workbook(TestPackage::worksheet(c.sheetData, c.before, c.after)).save(workbook);
        ExportRequest request = baseRequest(workbook);
        if (c.adjust)
            c.adjust(request);
        // The snapshot is read without a cancel flag, and the problems are then found from it and
        // the request alone.
        const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(workbook, request.sheetName);
        EXPECT_EQ(describe(findSheetProblems(*sheet, request)).join(QLatin1Char('\n')).toStdString(),
                  c.expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST(SheetProblems, RefuseRowNumbersTheRunRefuses)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("sheet.xlsx"));
    TestPackage::workbook(TestPackage::worksheet(QByteArray())).save(workbook);
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(workbook, QStringLiteral("Лист1"));
    ExportRequest request = baseRequest(workbook);
    // A negative last row is thrown as an error. A positive last row above the first row is only
    // reported as a problem, as in the "last row above the first" case.
    request.lastRow = -2;
    EXPECT_EQ(errorOf([&] { findSheetProblems(*sheet, request); }),
              QStringLiteral("Номер последней строки данных должен быть не меньше 0, задан -2"));
}

// The realistic bill mapped as its headers propose: only its subtotals and signatures look wrong, and
// nothing once they are skipped.
TEST(SheetProblems, TheRealisticBillNeedsOnlyItsTotalsSkipped)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    const QString workbook = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/realistic-bill.xlsx");
    const QString sheetName = QStringLiteral("Смета");
    // The mapping comes from the sheet's first proposalRowCount rows, proposed for rates
    // (dtRates). includeResource is set before applyMappingProposal so the proposal is applied to
    // settings that already have it.
    const MappingProposal proposal = proposeMapping(readSheetHead(workbook, sheetName, proposalRowCount), dtRates);
    ExportSettings settings;
    settings.includeResource = true;
    applyMappingProposal(proposal, settings);
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(workbook, sheetName);
    QStringList rows;
    for (const SheetProblem &p : findSheetProblems(*sheet, makeExportRequest(settings, workbook, sheetName, QString()))) {
        // Every remaining problem must be an empty position, and its text is printed if one is
        // not.
        EXPECT_EQ(p.kind, SheetProblemKind::EmptyPosition) << p.text.toStdString();
        rows << QString::number(p.row);
    }
    EXPECT_EQ(rows.join(QLatin1Char(' ')), QStringLiteral("16 23 24 26 27"));
    settings.skipTotals = true;
    // The same settings with skipTotals set leave no problem at all.
    EXPECT_TRUE(findSheetProblems(*sheet, makeExportRequest(settings, workbook, sheetName, QString())).empty());
}

// A scan cancelled before it ends lists nothing rather than half of the rows.
TEST(SheetProblems, ACancelledScanListsNothing)
{
    const QString workbook = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/realistic-bill.xlsx");
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(workbook, QStringLiteral("Смета"));
    const ExportRequest request = makeExportRequest(ExportSettings(), workbook, QStringLiteral("Смета"), QString());
    // The uncancelled scan must find something first, so the empty result below comes from the
    // cancel flag and not from a clean sheet.
    ASSERT_FALSE(findSheetProblems(*sheet, request).empty());
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(findSheetProblems(*sheet, request, &cancel).empty());
}
