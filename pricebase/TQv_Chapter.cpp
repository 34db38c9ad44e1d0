/*
 * Holds one folder of the item tree and keeps its kind (chapter, subchapter, table or shared
 * title) and its level in step with its attributes. In price-base data the kind is written into
 * the "Type" attribute whenever it is set, and read back from that text after the element is read.
 * A chapter caption can also set the level while reading. Before either write path,
 * PrepareChapterWrite decides whether the chapter is written at all.
 */
#include "TQv_Chapter.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseSettings.h"
#include "PriceBaseText.h"
#include "RegionalSettings.h"
#include "TQv_Document.h"

namespace {

const QString &chapterTypeText(TQv_ChapterType type)
{
    // The order must follow TQv_ChapterType, because the enum value is used directly as the index.
    static const QString texts[] = {QStringLiteral("Chapter"), QStringLiteral("SubChapter"), QStringLiteral("Table"),
                                     QStringLiteral("SharedTitle")};
    return texts[type];
}

} // namespace

TQv_Chapter::TQv_Chapter(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : TQV_ItemContainer(aName, aDocument, aParent)
{
    // The layout depends on the owning document's type, so the attribute count and meaning differ
    // between price-base data and other documents.
    InitAttributes(PriceBaseLayouts::Chapter(DocumentType()));
    // In price-base data this also writes "Chapter" into "Type", so a new chapter carries its kind
    // from the start.
    SetChapterType(ctChapter);
}

std::unique_ptr<TQV_Item> TQv_Chapter::MakeSameClass(TQv_Document *aDocument) const
{
    // The copy starts nameless and without a parent; Assign fills in the rest.
    return std::make_unique<TQv_Chapter>(aDocument, nullptr);
}

void TQv_Chapter::SetChapterType(TQv_ChapterType Value)
{
    FChapterType = Value;
    // Layouts without a "Type" slot (AttributeCount not above its index) keep only the field.
    if (DocumentType() == xdtBaseData && AttributeCount() > ChapterAttr::Type)
        StoreAttribute(ChapterAttr::Type, Variant(chapterTypeText(Value)));
}

QString TQv_Chapter::GetCaption() const
{
    return PriceBaseText::Clean(GetAttribute(ChapterAttr::Caption));
}

void TQv_Chapter::SetCaption(const QString &Value)
{
    StoreAttribute(ChapterAttr::Caption, Variant(Value));
}

QString TQv_Chapter::Number(bool ShortValue, bool IncludeDocName) const
{
    // Numbers exist only in price-base data; every other document gets an empty string.
    if (DocumentType() != xdtBaseData)
        return QString();
    QString result = AttributeText(ChapterAttr::Number);
    // The prefix is added only for the long form, when the chapter has a number of its own and a
    // nonempty "NumberFormative".
    if (!ShortValue && !result.isEmpty() && !AttributeText(ChapterAttr::NumberFormative).isEmpty()) {
        result = PrefixNumber(result);
        // The document's "TypeName" goes in front of the already prefixed number, so it stands
        // first.
        if (IncludeDocName && Document())
            result = Document()->AttributeText(BaseDocumentAttr::TypeName) + result;
    }
    return result;
}

void TQv_Chapter::ExtractNumber()
{
    // Subchapters and shared titles keep their number as it is.
    if (DocumentType() != xdtBaseData || (FChapterType != ctChapter && FChapterType != ctTable))
        return;
    SetAttribute(ChapterAttr::Number, Variant(BreakNumberText(AttributeText(ChapterAttr::Caption))));
}

bool TQv_Chapter::HasEnabledElements() const
{
    // Depth first: returns at the first enabled element, and descends into nested chapters only
    // when the item is not itself such an element.
    for (const auto &item : Items()) {
        if (item->asElement() && item->Enabled())
            return true;
        if (const TQv_Chapter *chapter = item->asChapter(); chapter && chapter->HasEnabledElements())
            return true;
    }
    return false;
}

bool TQv_Chapter::ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList,
                              bool TreeOnly, bool SynchronizeFolders)
{
    // An excluded chapter consumes its whole XML element, so the reader stays positioned for the
    // next sibling, and reports success.
    if (ExcludedFromReading()) {
        reader.skipElement();
        return true;
    }
    const bool result = TQV_ItemContainer::ReadElement(reader, context, ReadSubitems, CodeList, TreeOnly, SynchronizeFolders);
    if (DocumentType() == xdtBaseData) {
        const QString type = AttributeText(ChapterAttr::Type);
        // An unmatched or empty "Type" text leaves FChapterType as it was before the read.
        for (TQv_ChapterType t : {ctChapter, ctSubChapter, ctTable, ctSharedTitle})
            if (type == chapterTypeText(t))
                FChapterType = t;
    }
    if (FChapterType == ctChapter) {
        // Only plain chapters take a level from their caption. "РАЗДЕЛ" is tested first, so a
        // caption containing both words gets nbnPath. Any other caption keeps the current level.
        const QString caption = toUpperRegional(AttributeText(ChapterAttr::Caption).trimmed());
        if (caption.contains(QStringLiteral("РАЗДЕЛ")))
            FChapterLevel = nbnPath;
        else if (caption.contains(QStringLiteral("ОТДЕЛ")))
            FChapterLevel = nbnDepartment;
    }
    return result;
}

bool TQv_Chapter::PrepareChapterWrite()
{
    // With WriteEmptyChapters off, a chapter with no enabled element anywhere below it is skipped
    // completely.
    if (!priceBaseSettings().WriteEmptyChapters && !HasEnabledElements())
        return false;
    // Each write gives an enabled base-data chapter that has a "Type" a fresh GUID, so two saves
    // of the same chapter differ in GUID.
    if (Enabled() && DocumentType() == xdtBaseData && !AttributeText(ChapterAttr::Type).isEmpty())
        SetAttribute(ChapterAttr::GUID, Variant(NewGUIDString()));
    return true;
}

XmlNode TQv_Chapter::WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                                 const RegionalSettings &regional)
{
    // A skipped chapter yields a null node.
    return PrepareChapterWrite() ? WriteContainer(ParentNode, CheckAttributes, MakePrefixGroup, regional) : XmlNode();
}

void TQv_Chapter::WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                                const RegionalSettings &regional)
{
    if (PrepareChapterWrite())
        StreamContainer(out, CheckAttributes, MakePrefixGroup, regional);
}

void TQv_Chapter::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    const TQv_Chapter *source = Source ? Source->asChapter() : nullptr;
    // The source is checked before anything is copied, so a wrong source leaves this chapter
    // untouched.
    if (!source)
        throw Exception(PriceBaseMessages::incompatibleDataTypes());
    TQV_ItemContainer::Assign(Source, ClearSubitems);
    // The kind and level are plain fields, not attributes, so they are copied here after the base
    // class copies the attributes and subitems.
    FChapterType = source->FChapterType;
    FChapterLevel = source->FChapterLevel;
}
