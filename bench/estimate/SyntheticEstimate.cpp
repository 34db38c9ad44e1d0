/*
 * Builds an estimate document in memory for the benchmarks: one group container first, then
 * positions filled in order, with a new chapter opened before every 500th position. Each position
 * gets the same captions and units, a base price whose PZ grows by one per position, and three
 * resource lines. The caller owns the returned document.
 */
#include "SyntheticEstimate.h"

namespace {

// Position i goes into chapter i / 500 + 1, so 100,000 positions make 200 chapters.
constexpr int kPositionsPerChapter = 500;

} // namespace

std::unique_ptr<TXML_Estimate_Document> buildSyntheticEstimate(int positions)
{
    auto document = std::make_unique<TXML_Estimate_Document>();
    TXML_Estimate_Container *group = document->CNT2001()->Containers(ecVidRab_Group, true);
    group->SetAttributeByName(QStringLiteral("ID"), Variant(10));
    group->AddVidRab(300);
    TXML_Estimate_Container *chapter = nullptr;
    for (int i = 0; i < positions; ++i) {
        // Position 0 always opens a chapter, so chapter is set before the first AddItem. With zero
        // or negative positions, no chapter is made and an empty document is returned.
        if (i % kPositionsPerChapter == 0) {
            chapter = document->Chapters()->AddChapter();
            chapter->SetAttribute(0, Variant::oleText(QStringLiteral("Раздел %1").arg(i / kPositionsPerChapter + 1)));
            chapter->SetAttribute(1, Variant(i / kPositionsPerChapter + 1));
        }
        auto *position = chapter->AddItem(std::make_unique<TXML_Estimate_Position>(document.get()));
        position->SetAttribute(PositionAttr::Caption, Variant::oleText(QStringLiteral(" Разработка грунта в отвалах экскаваторами ")));
        position->SetAttribute(PositionAttr::Number, Variant::oleText(QString::number(i + 1)));
        // The code number cycles every 1000 positions with three zero-padded digits: i = 1005 gets
        // 01-01-005-01, and i = 1234 gets 01-01-234-01.
        position->SetAttribute(PositionAttr::Code, Variant::oleText(QStringLiteral("01-01-%1-01").arg(i % 1000, 3, 10, QLatin1Char('0'))));
        position->SetAttribute(PositionAttr::Units, Variant::oleText(QStringLiteral("1000 м3")));
        position->SetAttribute(PositionAttr::Quantity, Variant::oleText(QStringLiteral("12,5")));
        position->SetAttribute(PositionAttr::PriceLevel, Variant(u"2001"));
        position->SetAttribute(PositionAttr::Vr1984, Variant(u"301"));
        position->SetAttribute(PositionAttr::Vr2001, Variant(u"300"));
        TXML_Estimate_Item *price = position->AddPrice(prtPriceBase);
        // PZ differs per position (1234.56 + i), so i = 10 holds 1244.56.
        price->SetAttribute(PriceAttr::PZ, Variant(1234.56 + i));
        price->SetAttribute(PriceAttr::OZ, Variant(100.5));
        price->SetAttribute(PriceAttr::EM, Variant(20.25));
        price->SetAttribute(PriceAttr::ZM, Variant(2.0));
        price->SetAttribute(PriceAttr::MT, Variant(15.0));
        position->AddResource(rtTzr)->SetAttribute(PositionAttr::Quantity, Variant(2.5));
        position->AddResource(rtTzm)->SetAttribute(PositionAttr::Quantity, Variant(0.75));
        TXML_Estimate_Position *material = position->AddResource(rtMat);
        material->SetAttribute(PositionAttr::Code, Variant::oleText(QStringLiteral("101-1234")));
        material->SetAttribute(PositionAttr::Caption, Variant::oleText(QStringLiteral("Песок природный")));
        material->SetAttribute(PositionAttr::Units, Variant::oleText(QStringLiteral("м3")));
        material->SetAttribute(PositionAttr::Quantity, Variant(3.0));
        material->Options().set(PositionOption::Added);
    }
    return document;
}
