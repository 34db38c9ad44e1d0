#pragma once

#include "EstimateCatalogue.h"
#include "SharedConsts.h"
#include "SparseValues.h"
#include "Variant.h"
#include "XmlDocument.h"
#include "XmlReader.h"
#include "XmlStreamWriter.h"

#include <QString>
#include <algorithm>
#include <bitset>

class TXML_Estimate_Container;
class TXML_Estimate_Document;
class TXML_Estimate_Position;

// The option flags of an item: 256 flags, flag n named by the item's option name n.
using TOptions = std::bitset<256>;

// One object of an estimate document: named attribute values plus named option flags, written as one
// XML element. Items are not copyable; containers own them through std::unique_ptr.
class TXML_Estimate_Item
{
public:
    // No attributes, no option names, no flags, empty Name, Enabled, Tag Unassigned, no parent.
    explicit TXML_Estimate_Item(TXML_Estimate_Document *aDocument = nullptr);
    virtual ~TXML_Estimate_Item();
    TXML_Estimate_Item(const TXML_Estimate_Item &) = delete;
    TXML_Estimate_Item &operator=(const TXML_Estimate_Item &) = delete;

    // Attribute names from names[0..HighIndex] (all for -1); every value becomes Unassigned.
    // An empty list leaves the item without attributes.
    void InitAttributes(const TStringArray &aAttrNames, int HighIndex = -1);
    // The same from a shared name table (null: no attributes).
    void InitAttributes(TNames names);
    // Option names from Names[0..HighIndex] (all for -1); the flags are left as they are.
    void InitOptions(const TStringArray &Names, int HighIndex = -1);
    // The same from a shared name table (null: no option names).
    void InitOptions(TNames names);
    // The attribute names, option names (when the kind has some) and element name of a catalogue kind.
    void InitKind(EstimateElement kind);

    // Number of attributes.
    int AttributeCount() const { return FAttrNames ? FAttrNames->count() : 0; }
    // The attribute name table; null when the item has no attributes.
    const TNames &AttributeNames() const { return FAttrNames; }
    // The option name table; null when the item has no option names.
    const TNames &OptionNames() const { return FOptionsNames; }
    // The index of the first attribute named Name, or -1.
    int AttributeIndex(const QString &Name) const;
    // The number of the first option flag named Name, or -1.
    int OptionIndex(const QString &Name) const;

    // The value at Index; throws "Индекс за пределами диапазона" outside the attributes.
    Variant GetAttribute(int Index) const;
    // Stores Value at Index. OLE wide and 8-bit texts are normalised (cleaned, control characters and
    // the degree sign to spaces, soft hyphen to "-", spaces collapsed; empty or "-" becomes
    // Unassigned); other kinds, native text included, are stored as they are. Throws as GetAttribute.
    void SetAttribute(int Index, const Variant &Value);
    // Makes room for Count values at once, for a caller that knows how many it is about to set.
    void ReserveAttributes(int Count) { FAttributes.reserve(std::size_t(std::clamp(Count, 0, AttributeCount()))); }
    // GetAttribute of the first attribute named Name; throws "Индекс за пределами диапазона" when none.
    Variant GetAttributeByName(const QString &Name) const;
    // SetAttribute of the first attribute named Name; throws "Индекс за пределами диапазона" when none.
    void SetAttributeByName(const QString &Name, const Variant &Value);
    // Whether an attribute named AttributeName exists and, with CheckEmpty, is not Unassigned
    // (Null and zero count as set).
    bool AttributeExists(const QString &AttributeName, bool CheckEmpty) const;

    // The option flags; set them with Options().set(n).
    const TOptions &Options() const { return FOptions; }
    TOptions &Options() { return FOptions; }
    void SetOptions(const TOptions &value) { FOptions = value; }
    // A disabled item is not written, nor anything below it.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    // The XML element name.
    const QString &Name() const { return FName; }
    void SetName(const QString &value);
    // A caller's value; never written or read.
    const Variant &Tag() const { return FTag; }
    void SetTag(const Variant &value) { FTag = value; }
    // The container that holds the item (not owned); null for a root or a loose item.
    TXML_Estimate_Item *Parent() const { return FParent; }
    void SetParent(TXML_Estimate_Item *value) { FParent = value; }
    // The document the item belongs to (not owned); may be null.
    TXML_Estimate_Document *Estimate() const { return FQv_Estimate; }
    void SetEstimate(TXML_Estimate_Document *value) { FQv_Estimate = value; }

    // Writes the item as a new last child element of ParentNode (the document writes onto ParentNode
    // itself) and returns that element; returns ParentNode when the item is disabled. Numbers and dates
    // are written under regional (the process's settings by default). An unassigned "Options"
    // attribute is first composed from the set, named flags and keeps that text.
    // Throws "Не определен родительский узел" for a null ParentNode, "Не определено имя узла" for an
    // empty Name, and an error naming the name when it is not a valid XML name.
    virtual XmlNode WriteToNode(XmlNode ParentNode, const RegionalSettings &regional = regionalSettings());
    // Writes the item (a container with its children) as the next element of out, exactly as
    // WriteToNode and a save would; nothing for a disabled item. Throws as WriteToNode does.
    void WriteToStream(XmlStreamWriter &out, const RegionalSettings &regional);
    // Opens the item's element with its attributes on out: WriteToStream without the children and
    // the end tag, for a writer that adds the children as they are made. Throws as WriteToNode does.
    void WriteStartToStream(XmlStreamWriter &out, const RegionalSettings &regional);
    // Reads every attribute from Node when Node's name equals Name (an absent one becomes Unassigned;
    // a present one is stored as read, as 8-bit text with every character kept; "Options" also sets
    // the flags) and returns Node; returns a null node, reading nothing, when the names differ.
    // A container then reads the children it recognises (see readElement). Throws "Не определен узел"
    // for a null Node.
    virtual XmlNode ReadFromNode(XmlNode Node);

    // This item as a container, or null.
    virtual TXML_Estimate_Container *asContainer() { return nullptr; }
    virtual const TXML_Estimate_Container *asContainer() const { return nullptr; }
    // This item as a position or resource line, or null.
    virtual TXML_Estimate_Position *asPosition() { return nullptr; }
    virtual const TXML_Estimate_Position *asPosition() const { return nullptr; }
    // Whether this item is a document root.
    virtual bool isDocument() const { return false; }

protected:
    // Sets Name to the element name of a catalogue kind, as SetName would.
    void SetCatalogueName(const EstimateElementKind &kind);
    // Reads the item from the element whose start reader stands on, as ReadFromNode does, at a nesting
    // depth (containers refuse files nested too deeply), and leaves reader on the element's end.
    // Returns false, the element passed over, when its name is not Name.
    virtual bool readElement(XmlReader &reader, int depth);
    // Reads the attributes when the element's name is Name; returns whether it was.
    bool readStart(const XmlReader &reader);
    friend class TXML_Estimate_Container;

private:
    // Values are kept sparse: a document holds many positions with a few of their 25 attributes set.
    using TAttributeValue = SparseValues::Slot;
    const Variant *FindValue(int index) const;
    void StoreValue(int index, Variant value);
    void ReadAttributes(const XmlReader &reader);
    void ReadOptions(const QString &text);
    void ComposeOptions(int index);
    // Writes the children of a container; items have none.
    virtual void WriteChildrenToStream(XmlStreamWriter &, const RegionalSettings &) {}
    // Checks the names about to be written and composes unassigned "Options".
    void prepareWrite(bool asElement);
    // Calls write(UTF-8 name, text) for every attribute that is written, in index order.
    template <typename F>
    void forEachWrittenAttribute(const RegionalSettings &regional, F &&write) const;

    SparseValues FAttributes;
    TNames FAttrNames;
    QString FName;
    QByteArray FNameUtf8; // FName as written; shared with the catalogue for its element names
    bool FNameValid = false; // whether FName is a valid XML name
    TXML_Estimate_Document *FQv_Estimate = nullptr;
    TXML_Estimate_Item *FParent = nullptr;
    Variant FTag;
    bool FEnabled = true;
    TNames FOptionsNames;
    TOptions FOptions;
};
