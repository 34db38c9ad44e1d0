#pragma once

#include "TQV_Item.h"

#include <QStringList>

// One line of a base: a rate, a resource, a price-list line or an index row by document type; inside
// an outlay the reference to the resource consumed.
class TQv_Element : public TQV_Item
{
public:
    // Named "Elem", "Index" or "Row" by document type (or aName), with that type's layout.
    TQv_Element(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent);
    TQv_Element(TQv_Document *aDocument, TQV_Item *aParent) : TQv_Element(QString(), aDocument, aParent) {}

    TQvClass ClassKind() const override { return TQvClass::Element; }

    bool Unused() const { return FUnused; }
    void SetUnused(bool Value) { FUnused = Value; }
    bool NumberChecked() const { return FNumberChecked; }
    TQv_Element_Kind Kind() const { return FKind; }
    // In price-base data stores the kind and writes its text into "Kind"; elsewhere nothing.
    void SetKind(TQv_Element_Kind Value);

    // The number: "Code" in price lists and index documents; in price-base data "Number" with the
    // numbers of chapters and document in front unless ShortValue or the element is a resource reference.
    QString Number(bool ShortValue, bool IncludeDocName) const;
    // The number through BreakNumberText, stored back; the number is then marked checked.
    void BreakNumber();
    // "Caption" with the title-forming chapters' captions in front.
    QString FullCaption(bool DisabledChapters, bool DeleteDelim);
    // The index of "Caption": 1 in index documents (after "Code"), 0 in the others.
    int CaptionAttribute() const;
    // Whether an outlay of the resource kind consumes the resource ResourceCode.
    bool OutlayExists(const QString &ResourceCode, TQv_Element_Kind ResourceKind) const;
    // The numbers of the resources of the element's outlays in the resource lists named in CNTs.
    NumberList EnumOutlayNumbers(const TQv_Container_Set &CNTs) const;
    void EnumOutlayNumbers(NumberList &Dest, const TQv_Container_Set &CNTs) const;
    // Fills this price-base data element from a price-list element; prices are made text under
    // regional, the process's settings by default.
    void AssignFromPriceElement(const TQV_Item *Source, bool ConvertBasePrice,
                                const RegionalSettings &regional = regionalSettings());

    bool ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList, bool TreeOnly,
                     bool SynchronizeFolders) override;
    // Source must be an element ("Объекты несовместимого типа").
    void Assign(const TQV_Item *Source, bool ClearSubitems) override;

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;

private:
    bool FUnused = false;
    bool FNumberChecked = false;
    TQv_Element_Kind FKind = ekUnknow;
};
