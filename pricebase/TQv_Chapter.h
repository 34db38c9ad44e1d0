#pragma once

#include "TQV_ItemContainer.h"

// A folder of the tree: section, subsection, table or shared title in price-base data, a plain
// folder elsewhere. Its layout follows the document type.
class TQv_Chapter : public TQV_ItemContainer
{
public:
    TQv_Chapter(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent);
    TQv_Chapter(TQv_Document *aDocument, TQV_Item *aParent) : TQv_Chapter(QString(), aDocument, aParent) {}

    TQvClass ClassKind() const override { return TQvClass::Chapter; }

    TQv_ChapterType ChapterType() const { return FChapterType; }
    // Stores the type; in price-base data also writes its text into "Type".
    void SetChapterType(TQv_ChapterType Value);
    TNormBaseMember ChapterLevel() const { return FChapterLevel; }
    void SetChapterLevel(TNormBaseMember Value) { FChapterLevel = Value; }
    // "Caption" as cleaned text; set stores the value as it is.
    virtual QString GetCaption() const;
    virtual void SetCaption(const QString &Value);

    // The chapter's number (price-base data only), with number-forming parents in front unless ShortValue.
    QString Number(bool ShortValue, bool IncludeDocName) const;
    // In price-base data, "Number" of a chapter or table becomes the number in its caption.
    void ExtractNumber();
    // Whether an enabled element stands below (in this chapter or its chapters).
    bool HasEnabledElements() const;

    bool ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList, bool TreeOnly,
                     bool SynchronizeFolders) override;
    XmlNode WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                        const RegionalSettings &regional = regionalSettings()) override;
    void WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                       const RegionalSettings &regional) override;
    // Source must be a chapter ("Объекты несовместимого типа").
    void Assign(const TQV_Item *Source, bool ClearSubitems) override;

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;

private:
    // Whether the chapter is written at all; gives it a new GUID when it is (price-base data).
    bool PrepareChapterWrite();
    TQv_ChapterType FChapterType = ctChapter;
    TNormBaseMember FChapterLevel = nbnBook;
};
