#pragma once

#include "TQV_Item.h"

// One resource line of a rate: a count (internal item "Count", per zone when the document has
// zones), the resource references ("Resource" elements, the first one consumed) and option flags.
class TQv_Outlay : public TQV_Item
{
public:
    // "Outlay" in the full attribute form, with its count item.
    TQv_Outlay(TQv_Document *aDocument, TQV_Item *aParent);
    TQvClass ClassKind() const override { return TQvClass::Outlay; }

    const TQvOutlayOptions &Options() const { return FOptions; }
    TQvOutlayOptions &Options() { return FOptions; }
    void SetOptions(const TQvOutlayOptions &Value) { FOptions = Value; }
    // The option's text in "Options" ("Reserved1" for ovExcludeFromQty).
    static const QString &OptionText(TQv_Outlay_Option_New option);
    // Whether the outlay still has the full (ten-attribute) form.
    bool IsFullForm() const { return AttributeCount() == 10; }

    // The count item's raw "Value".
    Variant GetCount() const;
    // Stores the count; "П" (after trimming, Latin letters upper-cased) marks the outlay as project.
    void SetCount(const Variant &Value);
    // True when no count value is stored.
    bool CountExists() const;
    // Puts aValue at ZoneIndex of a "leading z1 .. zN" list (ZoneCount -1: the document's zones).
    void SetCountByZone(const Variant &aValue, int ZoneIndex, bool RewriteValue, int ZoneCount);
    // The stored text at ZoneIndex of that list ("0" for an empty count).
    Variant GetCountByZone(int ZoneIndex, int ZoneCount) const;
    // The count of a zone (0-based) for use: a single value serves every zone; -1 or past the end
    // gives the last.
    Variant ZoneCount(int ZoneIndex) const;

    // In the compact form, indexes 1 to 7 answer the option text when the option is in "Options".
    Variant GetAttribute(int Index) const override;
    TQV_Item *AppendInternalItem(std::unique_ptr<TQV_Item> aItem) override;
    XmlNode WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                        const RegionalSettings &regional = regionalSettings()) override;
    void WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                       const RegionalSettings &regional) override;
    int ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool TreeOnly,
                            bool SynchronizeFolders) override;
    bool ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList, bool TreeOnly,
                     bool SynchronizeFolders) override;
    void Assign(const TQV_Item *Source, bool ClearSubitems) override;

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;

private:
    // Turns the full attribute form into the compact one, as writing does.
    void Compact();
    TQV_Item *CountItem() const;
    void AppendCountItem();
    TQvOutlayOptions FOptions;
};
