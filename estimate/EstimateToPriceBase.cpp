// The positions of an estimate turned into price-base data documents.
#include "TXML_Estimate_Document.h"

#include "CommonUtils.h"
#include "QvClasses_v2.h"
#include "TXML_Estimate_Position.h"
#include "TextHash.h"

#include <cmath>
#include <unordered_map>

namespace {

// Empty means VarToCleanStr gives no text, whatever kind the value holds; the priced test and the
// choice between Value and PZ both go through this.
bool isEmptyValue(const Variant &value)
{
    return VarToCleanStr(value).isEmpty();
}

// Type name followed by number, the same pieces a new document takes from its collection code, so
// a code such as "AB12" (type "AB", number "12") finds its document again by this name.
QString documentName(const TQv_Document &document)
{
    return document.AttributeText(BaseDocumentAttr::TypeName) + document.AttributeText(BaseDocumentAttr::Number);
}

// The list that holds the chapters of a document: machines, materials and worker scales have their
// own lists, and every other base data type uses the chapters.
TQV_ItemContainer *rootContainer(const TQv_Document &document)
{
    switch (document.BaseDataType()) {
    case bdtMachine: return document.Machines();
    case bdtMaterial: return document.Materials();
    case bdtWorkerScale: return document.Workers();
    default: return document.Chapters();
    }
}

// The base price, or the current one when the base price is missing or holds neither "Value" nor
// "PZ"; null when neither has a value.
const TXML_Estimate_Item *pricedRecord(const TXML_Estimate_Position &position)
{
    // A record counts as priced only when it exists and holds a non-empty Value or PZ.
    const auto priced = [](const TXML_Estimate_Item *price) {
        return price && (!isEmptyValue(price->GetAttribute(PriceAttr::Value)) || !isEmptyValue(price->GetAttribute(PriceAttr::PZ)));
    };
    const TXML_Estimate_Item *price = position.GetPrice(prtPriceBase);
    // The current price is tried only when the base price is absent or unpriced; if it is unpriced
    // too, the result is null rather than the base record.
    if (!priced(price))
        price = position.GetPrice(prtPriceCurr);
    return priced(price) ? price : nullptr;
}

// A worker grade written as a number like 3.5: its grade and the tenth below it. Only positive values
// scale up to a grade; zero and negative ones have none.
bool workerGrade(const Variant &workClass, double &grade)
{
    // A value that does not convert gives -1 and is rejected, as is any value that is not finite
    // or not above zero.
    double x = VarToFloatDef(workClass, -1);
    if (x == -1 || !std::isfinite(x) || x <= 0)
        return false;
    // Fractions are scaled by tens until they reach at least 1: 0.35 becomes 3.5, while 3.5 stays
    // as it is.
    while (x < 1)
        x *= 10;
    grade = x;
    return true;
}

// The child chapters of containers by "Number", the first of each number, as ItemByAttribute finds
// them: a collection's table holds hundreds of chapters and every position looks one up.
class ChapterIndex
{
public:
    // The children of parent are scanned once, on its first lookup; later lookups only read the
    // map, so chapters added after that must go through add to be found.
    TQV_ItemContainer *find(TQV_ItemContainer *parent, const QString &number)
    {
        auto known = m_index.find(parent);
        if (known == m_index.end()) {
            known = m_index.try_emplace(parent).first;
            // Non-chapter children are passed over, and of two chapters with the same number the
            // earlier one wins.
            for (int i = 0; i < parent->ItemsCount(); ++i)
                if (TQv_Chapter *chapter = parent->GetItem(i)->asChapter())
                    known->second.try_emplace(chapter->AttributeText(ChapterAttr::Number), chapter);
        }
        const auto found = known->second.find(number);
        return found == known->second.end() ? nullptr : found->second;
    }
    // Only a parent that is already indexed is updated: one never looked up is scanned in full on
    // its first find, which sees the new chapter anyway.
    void add(const TQV_ItemContainer *parent, TQv_Chapter *chapter, const QString &number)
    {
        if (auto known = m_index.find(parent); known != m_index.end())
            known->second.try_emplace(number, chapter);
    }

private:
    // Keyed by container address, so the containers must outlive the index, as they do while their
    // documents stay in Dest during one conversion.
    std::unordered_map<const TQV_ItemContainer *, std::unordered_map<QString, TQV_ItemContainer *, TextHash>> m_index;
};

} // namespace

// Fills Dest from this position or resource line: names and code, the count of Dest's outlay, the
// price costs, and for each resource line a new outlay and element in the list of its kind, built
// by calling this method again on that line.
void TXML_Estimate_Position::ConvertToCommonFormat(TQv_Element *Dest, const RegionalSettings &regional)
{
    using namespace PositionAttr;
    Dest->SetAttribute(BaseElementAttr::Caption, GetAttribute(Caption));
    Dest->SetAttribute(BaseElementAttr::Number, GetAttribute(Code));
    // Only an element named Position has BreakNumber applied to the code just set; resource lines
    // keep their code whole.
    if (Name() == QLatin1String("Position"))
        Dest->BreakNumber();
    Dest->SetAttribute(BaseElementAttr::Units, GetAttribute(Units));
    Dest->SetAttribute(BaseElementAttr::Comment, GetAttribute(Comment));

    double grade = 0;
    // A worker line with a grade replaces the number taken from Code: grade 3.5 gives whole 3 and
    // tenth 5, so the number becomes "1-3-5" and WorkClass becomes 3.5.
    if (Name() == ResourceElementName(rtTzr) && workerGrade(GetAttribute(WorkClass), grade)) {
        const double whole = std::trunc(grade);
        const double tenth = std::trunc((grade - whole) * 10);
        Dest->SetAttribute(BaseElementAttr::WorkClass, Variant(grade));
        Dest->SetAttribute(BaseElementAttr::Number,
                           Variant(QStringLiteral("1-%1-%2").arg(QString::number(whole, 'f', 0), QString::number(tenth, 'f', 0))));
    }

    // When Dest sits in an outlay, as the resource elements made below do, the line's quantity
    // becomes that outlay's count.
    TQv_Outlay *outlay = Dest->Parent() ? Dest->Parent()->asOutlay() : nullptr;
    if (outlay)
        outlay->SetCount(GetAttribute(Quantity));

    if (const TXML_Estimate_Item *price = pricedRecord(*this)) {
        // Value is preferred over PZ; the cost parts that follow are added from the same record
        // whether or not they hold values.
        if (!isEmptyValue(price->GetAttribute(PriceAttr::Value)))
            Dest->AddInternalCost(cstPrice, price->GetAttribute(PriceAttr::Value), true, regional);
        else
            Dest->AddInternalCost(cstPZ, price->GetAttribute(PriceAttr::PZ), true, regional);
        const std::pair<TQv_Cost, int> parts[] = {
            {cstOZ, PriceAttr::OZ}, {cstEM, PriceAttr::EM}, {cstZM, PriceAttr::ZM}, {cstMT, PriceAttr::MT}};
        for (const auto &[cost, attribute] : parts)
            Dest->AddInternalCost(cost, price->GetAttribute(attribute), true, regional);
    }

    // Passing true makes a Resources container on a position that has none, so the loop always has
    // a list to walk, possibly an empty one.
    const TXML_Estimate_Container *resources = Containers(ecResources, true);
    for (int i = 0; i < resources->ItemCount(); ++i) {
        TXML_Estimate_Position *line = resources->GetItem(i)->asPosition();
        if (!line)
            continue;
        TQv_Est_Resource lineKind;
        if (!ResourceKindByName(line->Name(), lineKind))
            continue;
        // Machinist lines are dropped when their quantity is not above zero (a non-number counts
        // as 0) and they carry no price.
        if (lineKind == rtTzm && VarToFloatDef(line->GetAttribute(Quantity), 0) <= 0 && !pricedRecord(*line))
            continue;
        // Indexed by the resource kind, in the order rtTzr, rtTzm, rtMch, rtMat.
        static const std::pair<TQv_Container, TQv_Element_Kind> targets[] = {
            {cntWorkerList, ekWorker}, {cntMechanicList, ekMachinist}, {cntMachineList, ekMachine}, {cntMaterialList, ekMaterial}};
        const auto [listKind, resourceKind] = targets[lineKind];

        TQv_Document *document = Dest->Document();
        // Each line gets its own outlay in the list of its kind, and that outlay holds the one
        // element for the line.
        auto *lineOutlay = Dest->AddInternalContainer(listKind)->AddItem(std::make_unique<TQv_Outlay>(document, nullptr));
        auto *resource = static_cast<TQv_Element *>(
            lineOutlay->AppendInternalItem(std::make_unique<TQv_Element>(document, lineOutlay)));
        // With lineOutlay as the resource's parent, the recursive call sets lineOutlay's count
        // from the line's Quantity, which the labour sums below then read.
        line->ConvertToCommonFormat(resource, regional);
        resource->SetKind(resourceKind);

        // Worker and machinist counts are summed into TZ and TZM on Dest: lines with counts 2 and
        // 3.5 give TZ 5.5, each step reading the current sum and writing the new total back.
        if (resourceKind == ekWorker || resourceKind == ekMachinist) {
            const TQv_Cost labour = resourceKind == ekWorker ? cstTZ : cstTZM;
            const TQV_Item *sum = Dest->GetInternalCost(labour);
            const double before = sum ? VarToFloatDef(sum->GetAttribute(0), 0) : 0;
            Dest->AddInternalCost(labour, Variant(before + VarToFloatDef(lineOutlay->GetCount(), 0)), true, regional);
        }
        // Options are cleared first; a material with no price is then marked ovNotCount when it
        // has no count and ovProject when it has one.
        lineOutlay->Options().reset();
        if (resourceKind == ekMaterial && !resource->GetInternalCost(cstPrice))
            lineOutlay->Options().set(lineOutlay->GetCount().isUnassigned() ? ovNotCount : ovProject);
    }
}

// Turns each position whose code has at least three parts into an element of the price-base
// document named by the first part, making documents and chapters as needed; documents already in
// Dest are reused by name.
void TXML_Estimate_Document::ConvertToCommonFormat(std::vector<std::unique_ptr<TQv_Document>> &Dest,
                                                   TQv_XMLBaseDocumentType BaseDataType, const RegionalSettings &regional)
{
    std::vector<TXML_Estimate_Position *> positions;
    // Positions come in document order through every chapter level, so count and the progress
    // index also cover the positions skipped below.
    FChapters->EnumPositions(positions);
    const int count = int(positions.size());
    static const TCharSet codeDelimiters{u'-', u'.'};
    TQv_Document *current = nullptr;
    TQv_Chapter *lastRoot = nullptr;
    ChapterIndex chapters;
    for (int index = 0; index < count; ++index) {
        TXML_Estimate_Position *position = positions[std::size_t(index)];
        // Split at '-' and '.': "AB12-3-45" gives AB12, 3 and 45; codes with fewer than three
        // parts are passed over.
        const QStringList parts = SplitByChars(VarToCleanStr(position->GetAttribute(PositionAttr::Code)), codeDelimiters);
        if (parts.size() < 3)
            continue;
        const QString &collection = parts.front();

        // The previous position's document is kept while the collection stays the same; otherwise
        // Dest is searched from its newest entry back.
        if (!current || documentName(*current) != collection) {
            current = nullptr;
            for (auto it = Dest.rbegin(); it != Dest.rend() && !current; ++it)
                if (*it && documentName(**it) == collection)
                    current = it->get();
        }
        if (!current) {
            auto made = std::make_unique<TQv_Document>();
            made->SetDocumentType(xdtBaseData);
            made->SetBaseDataType(BaseDataType);
            QString letters, digits;
            // Letters and digits are gathered separately in their order, so "AB12" gives type "AB"
            // and number "12".
            for (const QChar c : collection)
                (c.isDigit() ? digits : letters) += c;
            made->SetAttribute(BaseDocumentAttr::TypeName, Variant(letters));
            made->SetAttribute(BaseDocumentAttr::Number, Variant(digits));
            current = made.get();
            Dest.push_back(std::move(made));
            // Each new document starts with one root chapter, remembered so that the following
            // positions of that document go straight into it.
            lastRoot = rootContainer(*current)->AddItem(std::make_unique<TQv_Chapter>(current, nullptr));
        }

        TQV_ItemContainer *target = nullptr;
        TQV_ItemContainer *root = rootContainer(*current);
        // lastRoot is used only while it belongs to the current document; a document found again
        // in Dest uses its first container child, or a new chapter when it has none.
        if (lastRoot && lastRoot->Document() == current) {
            target = lastRoot;
        } else {
            for (int i = 0; i < root->ItemsCount() && !target; ++i)
                target = root->GetItem(i)->asContainer();
            if (!target)
                target = root->AddItem(std::make_unique<TQv_Chapter>(current, nullptr));
        }

        if (BaseDataType == bdtERs || BaseDataType == bdtESNs) {
            // Three parts give one chapter level and four or more give two: "AB12-3-45" is filed
            // under chapter 3, "AB12-3-4-56" under 3 and then 4; parts after the third never
            // become chapters.
            const int kept = parts.size() - 1 == 2 ? 1 : 2;
            for (int k = 1; k <= kept; ++k) {
                const QString &part = parts[k];
                if (TQV_ItemContainer *found = chapters.find(target, part)) {
                    target = found;
                    continue;
                }
                auto *chapter = target->AddItem(std::make_unique<TQv_Chapter>(current, nullptr));
                chapter->SetAttribute(ChapterAttr::Number, Variant(part));
                chapter->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
                // Only the deepest level made here becomes a table chapter; a level found in the
                // index keeps its type.
                if (k == kept)
                    chapter->SetChapterType(ctTable);
                // Keyed by the number read back from the attribute, the same text that find builds
                // its keys from.
                chapters.add(target, chapter, chapter->AttributeText(ChapterAttr::Number));
                target = chapter;
            }
        }

        // For other base data types the element goes straight into target, the root chapter chosen
        // above.
        position->ConvertToCommonFormat(target->AddItem(std::make_unique<TQv_Element>(current, nullptr)), regional);

        if (FOnPositionConvert) {
            bool breakConvert = false;
            // Progress is reported with a 1-based index; setting breakConvert stops the loop and
            // leaves the documents made so far in Dest.
            FOnPositionConvert(this, index + 1, count, breakConvert);
            if (breakConvert)
                return;
        }
    }
}
