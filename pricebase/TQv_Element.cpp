#include "TQv_Element.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseText.h"
#include "TQV_ItemContainer.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"
#include "TQv_Outlay.h"

namespace {

const QString &kindText(TQv_Element_Kind kind)
{
    static const QString texts[] = {QString(), QStringLiteral("Worker"), QStringLiteral("Machinist"),
                                     QStringLiteral("Machine"), QStringLiteral("Material")};
    return texts[kind];
}

// The resource-list kind of a resource kind; false for ekUnknow.
bool resourceList(TQv_Element_Kind kind, TQv_Container &list)
{
    switch (kind) {
    case ekWorker: list = cntWorkerList; return true;
    case ekMachinist: list = cntMechanicList; return true;
    case ekMachine: list = cntMachineList; return true;
    case ekMaterial: list = cntMaterialList; return true;
    default: return false;
    }
}

} // namespace

TQv_Element::TQv_Element(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : TQV_Item(aName, aDocument, aParent)
{
    if (aName.isEmpty())
        SetName(ElementName(DocumentType()));
    InitAttributes(PriceBaseLayouts::Element(DocumentType()));
}

std::unique_ptr<TQV_Item> TQv_Element::MakeSameClass(TQv_Document *aDocument) const
{
    return std::make_unique<TQv_Element>(aDocument, nullptr);
}

void TQv_Element::SetKind(TQv_Element_Kind Value)
{
    if (DocumentType() != xdtBaseData)
        return;
    FKind = Value;
    StoreAttribute(BaseElementAttr::Kind, Variant(kindText(Value)));
}

QString TQv_Element::Number(bool ShortValue, bool IncludeDocName) const
{
    QString result;
    MakeNumber(result, ShortValue, IncludeDocName);
    return result;
}

void TQv_Element::MakeNumber(QString &out, bool ShortValue, bool IncludeDocName, std::optional<NumberFront> *Front) const
{
    const TQv_XMLDocumentType type = DocumentType();
    if (type == xdtQvPrice) {
        out = AttributeText(PriceElementAttr::Code);
        return;
    }
    if (type == xdtIndex) {
        out = AttributeText(IndexElementAttr::Code);
        return;
    }
    const QString number = AttributeText(BaseElementAttr::Number);
    const TQv_Document *document = Document();
    if (!ShortValue && GetAttribute(BaseElementAttr::Kind).isUnassigned() && document) {
        std::optional<NumberFront> own;
        std::optional<NumberFront> &front = Front ? *Front : own;
        if (!front) {
            QChar delimiter = document->NameDelimiter();
            const QString typeName = document->AttributeText(BaseDocumentAttr::TypeName);
            const TQv_XMLBaseDocumentType base = document->BaseDataType();
            if (base == bdtMachine && !typeName.contains(QLatin1Char('.')))
                delimiter = QChar(0);
            QString lead;
            if (IncludeDocName) {
                bool direct = false;
                if (base == bdtMachine || base == bdtMaterial || delimiter.isNull())
                    direct = true;
                else if (base == bdtERs || base == bdtRows || base == bdtESNs)
                    direct = !document->AttributeText(BaseDocumentAttr::Number).isEmpty();
                else
                    direct = typeName.indexOf(QLatin1Char('.')) == typeName.size() - 1 || typeName.isEmpty();
                lead = direct ? typeName : typeName + QLatin1Char('-');
            }
            front = PrefixFront(lead, delimiter);
        }
        JoinNumber(out, *front, number);
    } else {
        out = number;
    }
    static const TCharSet blanksAndDash = TCharSet().addRange(0, 32).add(u'-');
    TrimCharsInPlace(out, blanksAndDash);
}

void TQv_Element::BreakNumber()
{
    const QString broken = BreakNumberText(Number(!FNumberChecked, false));
    const int index = DocumentType() == xdtBaseData  ? int(BaseElementAttr::Number)
                      : DocumentType() == xdtIndex ? int(IndexElementAttr::Code)
                                                   : int(PriceElementAttr::Code);
    SetAttribute(index, Variant(broken));
    FNumberChecked = true;
}

QString TQv_Element::FullCaption(bool DisabledChapters, bool DeleteDelim)
{
    const int index = DocumentType() == xdtIndex ? int(IndexElementAttr::Caption) : 0;
    return PrefixCaption(AttributeText(index), DisabledChapters, DeleteDelim);
}

bool TQv_Element::OutlayExists(const QString &ResourceCode, TQv_Element_Kind ResourceKind) const
{
    TQv_Container kind;
    if (!resourceList(ResourceKind, kind))
        return false;
    const TQV_ItemContainer *list = GetInternalContainer(kind);
    if (!list)
        return false;
    for (int i = 0; i < list->ItemsCount(); ++i) {
        const TQV_Item *resource = list->GetItem(i)->GetInternalItem(1);
        QString code;
        resource->GetAttribute(1).toText(code);
        if (code == ResourceCode)
            return true;
    }
    return false;
}

void TQv_Element::EnumOutlayNumbers(NumberList &Dest, const TQv_Container_Set &CNTs) const
{
    for (TQv_Container kind : {cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList}) {
        if (!CNTs.contains(kind))
            continue;
        const TQV_ItemContainer *list = GetInternalContainer(kind);
        if (!list)
            continue;
        for (int i = 0; i < list->ItemsCount(); ++i) {
            TQV_Item *outlay = list->GetItem(i);
            if (!outlay->asOutlay())
                continue;
            for (int j = 0; j < outlay->InternalItemCount(); ++j)
                if (TQv_Element *resource = outlay->GetInternalItem(j)->asElement())
                    Dest.push_back({resource->Number(true, false), resource});
        }
    }
}

NumberList TQv_Element::EnumOutlayNumbers(const TQv_Container_Set &CNTs) const
{
    NumberList list;
    EnumOutlayNumbers(list, CNTs);
    return list;
}

void TQv_Element::AssignFromPriceElement(const TQV_Item *Source, bool ConvertBasePrice, const RegionalSettings &regional)
{
    const auto source = [Source](int index) {
        return index < Source->AttributeCount() ? Source->GetAttribute(index) : Variant();
    };
    const std::pair<int, int> copies[] = {
        {BaseElementAttr::Caption, PriceElementAttr::Caption}, {BaseElementAttr::Number, PriceElementAttr::Code},
        {BaseElementAttr::Units, PriceElementAttr::Units}, {BaseElementAttr::WorkClass, PriceElementAttr::WorkClass},
        {BaseElementAttr::Comment, PriceElementAttr::Comment}, {BaseElementAttr::OKP, PriceElementAttr::OKP},
        {BaseElementAttr::PriceCurrComment, PriceElementAttr::PriceCurrComment},
    };
    for (const auto &[target, from] : copies)
        SetAttribute(target, source(from));
    int first = ConvertBasePrice ? PriceElementAttr::PriceBE : PriceElementAttr::PriceCE;
    int second = first + 1;
    if (source(first).isEmptyOrNull() && source(second).isEmptyOrNull()) {
        first = ConvertBasePrice ? PriceElementAttr::PriceCE : PriceElementAttr::PriceBE;
        second = first + 1;
    }
    if (!source(first).isEmptyOrNull())
        AddInternalCost(cstPrice, source(first), true, regional);
    if (!source(second).isEmptyOrNull())
        AddInternalCost(Document() && Document()->BaseDataType() == bdtMachine ? cstZM : cstWSP, source(second), true,
                        regional);
    if (!source(PriceElementAttr::Mass).isEmptyOrNull())
        AddInternalProperty(ipMass, source(PriceElementAttr::Mass), true);
}

bool TQv_Element::ReadElement(XmlReader &reader, bool ReadSubitems, TCodeList *CodeList, bool, bool)
{
    const bool result = TQV_Item::ReadElement(reader, ReadSubitems, CodeList, false, false);
    const bool data = DocumentType() == xdtBaseData;
    for (const TQV_Item *p = Parent(); p && p->asContainer(); p = p->Parent()) {
        const TQv_Chapter *chapter = p->asChapter();
        if (data && chapter && chapter->AttributeText(ChapterAttr::NumberFormative) == QLatin1String("Yes")) {
            FNumberChecked = true;
            return result;
        }
    }
    if (data) {
        const QString kind = AttributeText(BaseElementAttr::Kind);
        for (TQv_Element_Kind k : {ekUnknow, ekWorker, ekMachinist, ekMachine, ekMaterial})
            if (kind == kindText(k)) {
                FKind = k;
                break;
            }
    }
    return result;
}

void TQv_Element::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    const TQv_Element *source = Source ? Source->asElement() : nullptr;
    if (!source)
        throw Exception(PriceBaseMessages::incompatibleObjects());
    TQV_Item::Assign(Source, ClearSubitems);
    FUnused = source->FUnused;
    FNumberChecked = source->FNumberChecked;
}
