#include "CommonFormatTestSupport.h"

#include <QTemporaryDir>

namespace {

// What a position and its resource lines say, less what the price-base documents do not carry
// (quantity, number, price level, chapters).
// Numbers compare as numbers: a file's "12,5" and a converted 12.5 are the same.
QString number(const Variant &value)
{
    return VarToCleanStr(value).isEmpty() ? QString() : QString::number(VarToFloatDef(value, 0));
}

QStringList described(const TXML_Estimate_Position *position)
{
    const auto price = [](const TXML_Estimate_Item *record) {
        QStringList parts;
        for (int i = PriceAttr::Value; record && i <= PriceAttr::MT; ++i)
            parts << number(record->GetAttribute(i));
        const QString joined = parts.join(QLatin1Char('/'));
        return joined.count(QLatin1Char('/')) == joined.size() ? QString() : joined; // a record without values is none
    };
    QStringList out{textOf(position, QStringLiteral("Caption")) + QLatin1Char('|') + textOf(position, QStringLiteral("Units"))
                    + QLatin1Char('|') + price(position->GetPrice(prtPriceBase))};
    const TXML_Estimate_Container *resources = const_cast<TXML_Estimate_Position *>(position)->Containers(ecResources, true);
    for (int i = 0; i < resources->ItemCount(); ++i) {
        const TXML_Estimate_Position *line = resources->GetItem(i)->asPosition();
        out << line->Name() + QLatin1Char('|') + textOf(line, QStringLiteral("Code")) + QLatin1Char('|')
                   + textOf(line, QStringLiteral("Caption")) + QLatin1Char('|') + number(line->GetAttribute(PositionAttr::Quantity))
                   + QLatin1Char('|') + number(line->GetAttribute(PositionAttr::WorkClass)) + QLatin1Char('|')
                   + price(line->GetPrice(prtPriceBase));
    }
    return out;
}

} // namespace

TEST(EstimateRoundTrip, PositionsThroughPriceBaseFilesKeepCaptionsUnitsBasePricesCodesAndResourceLinesButNotQuantities)
{
    TXML_Estimate_Document original;
    original.ReadFromXML(testData("positions_for_pricebase.xml"));
    std::vector<std::unique_ptr<TQv_Document>> documents;
    original.ConvertToCommonFormat(documents, bdtERs);
    ASSERT_EQ(documents.size(), 1u);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rates.xml"));
    documents[0]->WriteToXML(file, false, true);
    TQv_Document reread;
    reread.ReadFromXML(file, false, false, false, false);
    TXML_Estimate_Document back;
    back.ReadFromCommonFormat(&reread, true, 0, QString());

    // The third position's code has too few parts to name a collection: it is not carried.
    const auto before = positionsOf(original);
    const auto after = positionsOf(back);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        QStringList expected = described(before[i]);
        // A worker line's grade becomes its resource number.
        expected.replaceInStrings(QStringLiteral("Tzr|1-0-0|"), QStringLiteral("Tzr|1-3-5|"));
        EXPECT_EQ(described(after[i]), expected);
        EXPECT_EQ(textOf(after[i], QStringLiteral("PriceLevel")), QStringLiteral("2001"));
    }
    // Codes keep their collection and chapter numbers; the rate's own number loses its leading zero.
    EXPECT_EQ(textOf(after[0], QStringLiteral("Code")), QStringLiteral("ТЕР01-01-001-1"));
    EXPECT_EQ(textOf(after[1], QStringLiteral("Code")), QStringLiteral("ТЕР01-02-003-2"));
}
