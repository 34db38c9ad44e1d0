#include "ColumnRules.h"
#include "ExportSettings.h"
#include "Exception.h"
#include "MappingProposal.h"
#include "SheetHead.h"
#include "SheetSnapshot.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/");

// "firstRow 5: Number=A Code=B ..." with the kinds in enumeration order, and a mark when confident.
std::string describe(const MappingProposal &p)
{
    QStringList columns;
    for (int k = 0; k < SpecColumnCount; ++k) {
        if (p.columns[k] > 0)
            columns << specColumnShortName(TSpecColumn(k)) + QLatin1Char('=') + columnLetter(p.columns[k]);
    }
    return QStringLiteral("firstRow %1: %2%3")
        .arg(p.firstRow)
        .arg(columns.join(QLatin1Char(' ')), p.confident ? QStringLiteral(" (confident)") : QString())
        .toStdString();
}

struct LayoutCase
{
    const char *sheet;
    int dataType;
    const char *expected;
};

// The header layouts of header-layouts.xlsx/.xls (written by make-mapping-fixtures.py).
const LayoutCase layoutCases[] = {
    {"Простой", dtRates, "firstRow 2: Number=A Code=B Unit=D Count=E Caption=C PZ=F Comment=H (confident)"},
    {"Простой", dtMaterials, "firstRow 2: Number=A Code=B Unit=D Count=E Price=F Caption=C Comment=H (confident)"},
    // Abbreviations, capitals, spaces and a line break; a title block; the header from column C on;
    // "Всего стоимость" is a total.
    {"Сокращения", dtRates, "firstRow 5: Number=C Code=D Unit=F Count=G Caption=E PZ=H Comment=J (confident)"},
    // Two merged levels, the numbering row, the caption naming the unit (no unit column), totals,
    // "Индекс" and "Поставщик" left alone.
    {"Два уровня", dtRates, "firstRow 9: Number=A Code=B Count=D Caption=C PZ=E OZP=F EM=G ZPM=H TZ=M (confident)"},
    {"Два уровня", dtMachines, "firstRow 9: Number=A Code=B Count=D Price=E Caption=C PriceZPM=H (confident)"},
    {"Два уровня", dtMaterials, "firstRow 9: Number=A Code=B Count=D Price=E Caption=C (confident)"},
    // Columns in any order, "Коэффициенты" left alone, the hidden column C never mapped.
    {"Перемешаны", dtRates,
     "firstRow 2: Code=E Unit=G Count=B Caption=D PZ=L OZP=H EM=I ZPM=J MAT=K TZ=M TZM=N ResCount=O Comment=A (confident)"},
    // "ПЗ" (direct costs) is a rate's: no price of materials.
    {"Перемешаны", dtMaterials, "firstRow 2: Code=E Unit=G Count=B Caption=D Comment=A (confident)"},
    // Two code columns and a bare "Стоимость": left unmapped, and the proposal is not sure.
    {"Неясно", dtRates, "firstRow 2: Unit=D Caption=C"},
    {"Без заголовка", dtRates, "firstRow 0: "},
};

} // namespace

// One header row in memory and a data row under it, for the wording of single headers.
TEST(MappingProposal, ReadsTheWordingOfHeaders)
{
    struct Case
    {
        QStringList header;
        int dataType;
        const char *expected;
    };
    const Case cases[] = {
        {{"№ п/п", "Шифр расценки и коды ресурсов", "Наименование работ и затрат", "Ед.\nизм.", "Кол-во", "Цена за ед., руб.", "Прим."},
         dtRates, "firstRow 2: Number=A Code=B Unit=D Count=E Caption=C PZ=F Comment=G (confident)"},
        {{"N", "Код", "наименование", "ед.  изм.", "Объём", "Стоимость ед.", "Сумма"}, dtMaterials,
         "firstRow 2: Number=A Code=B Unit=D Count=E Price=F Caption=C (confident)"},
        // The caption names the unit: a unit column beside it is not taken.
        {{"№", "Обоснование", "Наименование, ед. изм.", "Ед.", "Количество"}, dtRates,
         "firstRow 2: Number=A Code=B Count=E Caption=C (confident)"},
        // Labour per unit for rates; kinds of rates are not proposed for machines.
        {{"Шифр", "Наименование", "Затраты труда рабочих, чел.-ч", "Затраты труда машинистов, чел.-ч", "ОЗП", "МАТ"}, dtRates,
         "firstRow 2: Code=A Caption=B OZP=E MAT=F TZ=C TZM=D (confident)"},
        {{"Шифр", "Наименование", "Затраты труда рабочих, чел.-ч", "Затраты труда машинистов, чел.-ч", "ОЗП", "МАТ"}, dtMachines,
         "firstRow 2: Code=A Caption=B"},
        // Columns never mapped.
        {{"Наименование", "Кол-во", "Всего стоимость", "Индекс", "Коэффициенты", "Поставщик", "Общая стоимость, руб."}, dtRates,
         "firstRow 2: Count=B Caption=A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.join(QLatin1Char('|')).toStdString());
        SheetHead head;
        head.columnCount = int(c.header.size());
        head.rows = {c.header, QStringList(c.header.size(), QStringLiteral("1"))};
        head.rows[1][0] = QStringLiteral("текст");
        EXPECT_EQ(describe(proposeMapping(head, c.dataType)), c.expected);
    }
}

// The same layouts from both formats, read from the top only (where .xlsx gives no merged areas) and
// from a whole sheet already read: the proposal must not depend on the route.
TEST(MappingProposal, ProposesColumnsAndFirstRowFromTheHeaders)
{
    for (const LayoutCase &c : layoutCases) {
        SCOPED_TRACE(std::string(c.sheet) + " / data type " + std::to_string(c.dataType));
        const QString sheet = QString::fromUtf8(c.sheet);
        for (const char *extension : {"xlsx", "xls"}) {
            SCOPED_TRACE(extension);
            const QString workbook = dataDir + QStringLiteral("header-layouts.") + QLatin1String(extension);
            EXPECT_EQ(describe(proposeMapping(readSheetHead(workbook, sheet, proposalRowCount), c.dataType)), c.expected);
            EXPECT_EQ(describe(proposeMapping(sheetHeadOf(*SheetSnapshot::read(workbook, sheet), proposalRowCount), c.dataType)),
                      c.expected);
        }
    }
}

TEST(MappingProposal, SaysWhichHeaderTextEachKindMatched)
{
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const QString workbook = dataDir + QStringLiteral("header-layouts.") + QLatin1String(extension);
        const MappingProposal two = proposeMapping(readSheetHead(workbook, QStringLiteral("Два уровня"), 60), dtRates);
        EXPECT_EQ(two.headerRow, 6);
        EXPECT_EQ(two.matched[scPZ], QStringLiteral("Стоимость единицы, руб. / всего"));
        EXPECT_EQ(two.matched[scTZ], QStringLiteral("Затраты труда рабочих, чел.-ч / на единицу"));
        EXPECT_EQ(two.matched[scCaption], QStringLiteral("Наименование, ед. изм."));
        EXPECT_TRUE(two.matched[scUnit].isEmpty());
        const MappingProposal wording = proposeMapping(readSheetHead(workbook, QStringLiteral("Сокращения"), 60), dtRates);
        EXPECT_EQ(wording.matched[scUnit], QStringLiteral("Ед. изм."));
        EXPECT_EQ(wording.matched[scCode], QStringLiteral("КОД"));
    }
}

// Two bills as estimators keep them. The realistic bill: a title block, a two-level header with a
// hidden helper column inside it, the numbering row; for rates the resource quantity is proposed too.
// The sample bill: direct costs in a group of their own beside a unit price, which they win for rates,
// and "в т.ч. ЗПМ" on its own, the machine's wages for machines.
TEST(MappingProposal, MapsRealBills)
{
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const QString bill = dataDir + QStringLiteral("realistic-bill.") + QLatin1String(extension);
        EXPECT_EQ(describe(proposeMapping(readSheetHead(bill, QStringLiteral("Смета"), proposalRowCount), dtRates)),
                  "firstRow 10: Number=A Code=B Unit=D Count=E Caption=C PZ=G OZP=H EM=I ZPM=J TZ=L ResCount=N "
                  "Comment=O (confident)");
        const QString sample = dataDir + QStringLiteral("../../../samples/bill-of-quantities.") + QLatin1String(extension);
        const SheetHead head = readSheetHead(sample, QStringLiteral("Ведомость"), proposalRowCount);
        EXPECT_EQ(describe(proposeMapping(head, dtRates)),
                  "firstRow 5: Number=A Code=B Unit=C Count=D Caption=F PZ=I OZP=J EM=K ZPM=L MAT=M TZ=N TZM=O "
                  "ResCount=P Comment=Q (confident)");
        EXPECT_EQ(describe(proposeMapping(head, dtMachines)),
                  "firstRow 5: Number=A Code=B Unit=C Count=D Price=E Caption=F PriceZPM=H Comment=Q (confident)");
    }
}

TEST(SheetHead, ReadsOnlyTheRowsAskedFor)
{
    const SheetHead head = readSheetHead(dataDir + QStringLiteral("realistic-bill.xlsx"), QStringLiteral("Смета"), 8);
    EXPECT_EQ(head.rowCount(), 8);
    EXPECT_EQ(head.text(7, 1), QStringLiteral("№ п/п"));
    EXPECT_EQ(head.text(7, 6), QString()); // the hidden column F
    EXPECT_TRUE(head.columnHidden(6));
    EXPECT_EQ(head.text(9, 1), QString());
    // The merged areas of an .xlsx sheet follow all of its rows.
    EXPECT_FALSE(head.mergesKnown);
    const SheetHead xls = readSheetHead(dataDir + QStringLiteral("realistic-bill.xls"), QStringLiteral("Смета"), 8);
    ASSERT_TRUE(xls.mergesKnown);
    ASSERT_NE(xls.mergeAt(7, 8), nullptr);
    EXPECT_EQ(xls.mergeAt(7, 8)->firstColumn, 7);
    EXPECT_EQ(xls.mergeAt(10, 1), nullptr); // begins below the rows read

    const QString missing = dataDir + QStringLiteral("missing.xlsx");
    EXPECT_EQ(errorOf([&] { readSheetHead(missing, QStringLiteral("Смета"), 8); }), QStringLiteral("Файл %1 не найден").arg(missing));
    EXPECT_EQ(errorOf([] { readSheetHead(dataDir + QStringLiteral("realistic-bill.xlsx"), QStringLiteral("смета"), 8); }),
              QStringLiteral("Лист «смета» не найден в книге «%1»").arg(dataDir + QStringLiteral("realistic-bill.xlsx")));
}

// The proposal taken into the settings: kinds not found unchecked, their columns kept; offered only
// when it is confident and changes what the run reads.
TEST(MappingProposal, IsTakenIntoTheSettingsAndOfferedWhenItChangesThem)
{
    const MappingProposal p =
        proposeMapping(readSheetHead(dataDir + QStringLiteral("header-layouts.xlsx"), QStringLiteral("Простой"), 60), dtRates);
    ExportSettings settings;
    settings.columns[scComment] = 20;
    EXPECT_TRUE(proposalDiffers(p, settings));
    applyMappingProposal(p, settings);
    EXPECT_EQ(settings.firstRow, 2);
    EXPECT_EQ(settings.columns[scPZ], 6);
    EXPECT_TRUE(settings.checked[scPZ]);
    EXPECT_EQ(settings.columns[scComment], 8);
    EXPECT_FALSE(settings.checked[scTZ]);
    EXPECT_EQ(settings.columns[scTZ], 14); // as it was
    EXPECT_FALSE(proposalDiffers(p, settings));
    // A column the run does not read may differ.
    settings.columns[scTZ] = 3;
    EXPECT_FALSE(proposalDiffers(p, settings));
    MappingProposal unsure = p;
    unsure.confident = false;
    settings.firstRow = 7;
    EXPECT_FALSE(proposalDiffers(unsure, settings));
    applyMappingProposal(MappingProposal(), settings);
    EXPECT_EQ(settings.firstRow, 7);
}
