/*
 * Builds the parts of an estimate position and orders its resource lines. Price, resource and
 * custom-setting kinds become catalogue kinds by adding the kind's number to a base in
 * EstimateElement. The catalogue then gives the element name used both to make an item and to find
 * one among a container's children. Each Add method gets its sub-container through Containers with
 * creation on and appends a catalogue-made item through AddItem. Prices and custom settings are
 * first looked up among the position's own children, so these methods add each such kind at most
 * once. CompareResources supplies the order SortResources uses on the "Resources" lines.
 */
#include "TXML_Estimate_Position.h"

#include "CommonUtils.h"
#include "RegionalSettings.h"

namespace {

EstimateElement priceElement(TQv_Est_Price kind)
{
    // Price kind n maps to the catalogue kind n places after PriceBase, so the catalogue must list
    // the price kinds consecutively in TQv_Est_Price order; resourceElement and customNPElement
    // rely on the same layout after Tzr and CustomNPBase.
    return EstimateElement(int(EstimateElement::PriceBase) + int(kind));
}

EstimateElement resourceElement(TQv_Est_Resource kind)
{
    return EstimateElement(int(EstimateElement::Tzr) + int(kind));
}

EstimateElement customNPElement(TQv_Est_CustomNP kind)
{
    return EstimateElement(int(EstimateElement::CustomNPBase) + int(kind));
}

bool endsInDigit(const QString &text)
{
    // Only ASCII 0 to 9 count as digits; an empty text has no last character and gives false.
    return !text.isEmpty() && text.back() >= u'0' && text.back() <= u'9';
}

std::int64_t integerValue(const QString &text)
{
    // 0 is the fallback for text that does not convert, so a result of 0 stands both for "0" and
    // for unconvertible text; compareGroups treats 0 as "not a number".
    return VarToInt64Def(Variant(text), 0);
}

// Groups that both read as nonzero numbers compare numerically; anything else goes to
// compareTextRegional. In the last group one trailing non-digit is dropped before converting.
// Example, when a letter-ending group converts to 0: "12" against "12б" gives 12 and 0, so "б" is
// chopped, giving 12 and 12. The numbers are equal and digitA differs from digitB, so the result
// is -1 and the bare number sorts first. "12а" against "12б" reaches equal numbers with two letter
// endings and compares only "а" with "б".
int compareGroups(const QString &groupA, const QString &groupB, bool last)
{
    std::int64_t a = integerValue(groupA);
    std::int64_t b = integerValue(groupB);
    const bool digitA = endsInDigit(groupA);
    const bool digitB = endsInDigit(groupB);
    // The chop applies only to the last group, only when both groups are non-empty and at least
    // one ends in a non-digit, and it removes a single character.
    if ((a == 0 || b == 0) && last && !groupA.isEmpty() && !groupB.isEmpty() && !(digitA && digitB)) {
        // A trailing letter after a number ("12а") counts as that number.
        if (!digitA)
            a = integerValue(groupA.chopped(1));
        if (!digitB)
            b = integerValue(groupB.chopped(1));
    }
    // A zero on either side, from "0" or from text that does not convert, skips the numeric path
    // and falls to the whole-text comparison at the end.
    if (a != 0 && b != 0) {
        if (a != b)
            return a < b ? -1 : 1;
        // Equal numbers with two letter endings: only the final characters decide.
        if (!digitA && !digitB)
            return compareTextRegional(QString(groupA.back()), QString(groupB.back()));
        // Equal numbers where exactly one group ends in a digit: that group sorts first.
        if (digitA != digitB)
            return digitA ? -1 : 1;
        return 0;
    }
    return compareTextRegional(groupA, groupB);
}

} // namespace

const QString &PriceElementName(TQv_Est_Price kind)
{
    return estimateElementKind(priceElement(kind)).Element;
}

const QString &ResourceElementName(TQv_Est_Resource kind)
{
    return estimateElementKind(resourceElement(kind)).Element;
}

const QString &CustomNPElementName(TQv_Est_CustomNP kind)
{
    return estimateElementKind(customNPElement(kind)).Element;
}

bool PriceKindByName(const QString &name, TQv_Est_Price &kind)
{
    // Only these three kinds are tried, in this order; kind is left untouched when no name
    // matches.
    for (TQv_Est_Price k : {prtPriceBase, prtPriceCurr, prtPriceWSP}) {
        if (name == PriceElementName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool ResourceKindByName(const QString &name, TQv_Est_Resource &kind)
{
    // The same search over the four resource kinds; a non-matching name leaves kind as it was.
    for (TQv_Est_Resource k : {rtTzr, rtTzm, rtMch, rtMat}) {
        if (name == ResourceElementName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

int CompareResources(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B)
{
    // Lines whose name is no resource kind get -1 and so sort before every Tzr, Tzm, Mch and Mat
    // line.
    const auto kindIndex = [](const TXML_Estimate_Item *item) {
        TQv_Est_Resource kind;
        return ResourceKindByName(item->Name(), kind) ? int(kind) : -1;
    };
    const int kindA = kindIndex(A);
    const int kindB = kindIndex(B);
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;

    // GetAttribute throws when Code lies outside an item's attributes, so both items must carry
    // the position attributes.
    const Variant codeA = A->GetAttribute(PositionAttr::Code);
    const Variant codeB = B->GetAttribute(PositionAttr::Code);
    const std::int64_t wholeA = VarToInt64Def(codeA, 0);
    const std::int64_t wholeB = VarToInt64Def(codeB, 0);
    // Codes that both convert to nonzero whole numbers compare as numbers, so "2" comes before
    // "15"; if either gives 0, the group comparison below decides.
    if (wholeA != 0 && wholeB != 0)
        return wholeA == wholeB ? 0 : (wholeA < wholeB ? -1 : 1);

    static const TCharSet delimiters{u'-', u'.', u'_'};
    // Each code is cleaned to text and split at every delimiter, so "1-0-2" gives the groups "1",
    // "0" and "2".
    QStringList groupsA = SplitByChars(VarToCleanStr(codeA, true, true), delimiters);
    QStringList groupsB = SplitByChars(VarToCleanStr(codeB, true, true), delimiters);
    // The shorter list is padded to the longer one's length, so every group index exists in both
    // lists.
    const int count = int(std::max(groupsA.size(), groupsB.size()));
    EnsureStringCount(groupsA, count);
    EnsureStringCount(groupsB, count);
    // The first unequal group decides, and only the final index is passed as last. For "1-0-0"
    // against "1-0-2", the groups 1 and 1 are equal. "0" against "0" and "0" against "2" then
    // reach compareTextRegional, because 0 counts as no number.
    for (int j = 0; j < count; ++j)
        if (const int result = compareGroups(groupsA[j], groupsB[j], j == count - 1); result != 0)
            return result;
    return 0;
}

TXML_Estimate_Position::TXML_Estimate_Position(TXML_Estimate_Document *aDocument) : TXML_Estimate_Container(aDocument)
{
    InitKind(EstimateElement::Position);
}

TXML_Estimate_Position *TXML_Estimate_Position::AddResource(TQv_Est_Resource ResourceType)
{
    // Every labour line shares these texts; as literals they are copied without a reference count.
    static const Variant tzrCode(QStringLiteral("1-0-0")), tzrCaption(QStringLiteral("Затраты труда рабочих")),
        tzmCode(QStringLiteral("2")), tzmCaption(QStringLiteral("Затраты труда машинистов")),
        labourUnits(QStringLiteral("чел.час"));
    // Creates "Resources" when the position has none; the new line is owned by that container, not
    // by the position directly.
    TXML_Estimate_Container *resources = Containers(ecResources, true);
    auto made = std::make_unique<TXML_Estimate_Position>(Estimate());
    made->InitKind(resourceElement(ResourceType)); // a position's attributes under the line's name
    TXML_Estimate_Position *line = resources->AddItem(std::move(made));
    // A labour line gets its three texts here and its quantity next.
    if (ResourceType == rtTzr || ResourceType == rtTzm)
        line->ReserveAttributes(4);
    if (ResourceType == rtTzr) {
        line->SetAttribute(PositionAttr::Code, tzrCode);
        line->SetAttribute(PositionAttr::Caption, tzrCaption);
        line->SetAttribute(PositionAttr::Units, labourUnits);
    } else if (ResourceType == rtTzm) {
        line->SetAttribute(PositionAttr::Code, tzmCode);
        line->SetAttribute(PositionAttr::Caption, tzmCaption);
        line->SetAttribute(PositionAttr::Units, labourUnits);
    }
    // The position reports the new line's name, not its own.
    NotifyReplenish(line->Name());
    return line;
}

TXML_Estimate_Position *TXML_Estimate_Position::GetResource(TQv_Est_Resource ResourceType,
                                                            const TXML_Estimate_Position *LastResource)
{
    const TXML_Estimate_Container *resources = Containers(ecResources, true);
    const QString &name = ResourceElementName(ResourceType);
    // Only the direct children of "Resources" are scanned, and non-position children are skipped;
    // the first match in list order that is not LastResource is returned.
    for (const auto &child : resources->FItems) {
        TXML_Estimate_Position *line = child->asPosition();
        if (line && line != LastResource && line->Name() == name)
            return line;
    }
    return nullptr;
}

void TXML_Estimate_Position::SortResources()
{
    // The children of "Resources" are reordered in place; the list of unique_ptr keeps ownership
    // with the container.
    QuickSortItems(Containers(ecResources, true)->FItems, CompareResources);
}

TXML_Estimate_Item *TXML_Estimate_Position::FindChildNamed(const QString &name) const
{
    // Only the position's direct children are searched; the first one with a matching element name
    // wins.
    for (const auto &child : FItems)
        if (child->Name() == name)
            return child.get();
    return nullptr;
}

TXML_Estimate_Item *TXML_Estimate_Position::AddPrice(TQv_Est_Price PriceType)
{
    // A price of this kind that already exists is reused, so AddPrice never appends a second one.
    TXML_Estimate_Item *price = FindChildNamed(PriceElementName(PriceType));
    if (!price)
        price = AddItem(MakeItem(priceElement(PriceType)));
    NotifyReplenish(price->Name());
    return price;
}

TXML_Estimate_Item *TXML_Estimate_Position::GetPrice(TQv_Est_Price PriceType) const
{
    return FindChildNamed(PriceElementName(PriceType));
}

TXML_Estimate_Item *TXML_Estimate_Position::AddCoefficient()
{
    return Containers(ecKoefficients, true)->AddCoefficient();
}

TXML_Estimate_Item *TXML_Estimate_Position::AddWork()
{
    // Each call appends a new entry; nothing is reused.
    return Containers(ecWorksList, true)->AddItem(MakeItem(EstimateElement::Works));
}

TXML_Estimate_Item *TXML_Estimate_Position::AddImplementation()
{
    return Containers(ecImplementation, true)->AddItem(MakeItem(EstimateElement::Item));
}

TXML_Estimate_Item *TXML_Estimate_Position::AddCustomNP(TQv_Est_CustomNP NPType)
{
    // Unlike AddPrice, this method reports no name, neither for a found setting nor for a new one.
    if (TXML_Estimate_Item *existing = FindChildNamed(CustomNPElementName(NPType)))
        return existing;
    return AddItem(MakeItem(customNPElement(NPType)));
}
