#pragma once

#include "BlockPool.h"
#include "NameTable.h"
#include "OwnedList.h"
#include "QvTypes.h"
#include "SharedConsts.h"
#include "SparseValues.h"
#include "Variant.h"
#include "XmlDocument.h"
#include "XmlReader.h"
#include "XmlStreamWriter.h"

#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <vector>

class TQV_Item;
class TQV_ItemContainer;
class ReadContext;
class TCodeList;
class TQv_Chapter;
class TQv_Document;
class TQv_Element;
class TQv_Outlay;

// The classes of the item family, most derived last; what the class-name questions of the library ask.
enum class TQvClass : std::uint8_t { Item, Container, Chapter, Element, Detail, PriceElement, Outlay, Document };

// Items hold their lists in the block pool too: most hold a few items.
using TInternalItems = OwnedList<TQV_Item, PoolAllocator<std::unique_ptr<TQV_Item>>>;

// A number with the element it belongs to (EnumElementNumbers, EnumOutlayNumbers).
struct NumberEntry
{
    QString Number;
    TQV_Item *Object = nullptr;
};
using NumberList = std::vector<NumberEntry>;

// One object of a price-base document: named attribute values (the names come from a table shared by
// every item of a class and document type), an ordered list of owned internal items (costs,
// properties, internal containers), and plain links to its document and parent. Items are not
// copyable; whoever holds an item's unique_ptr owns it.
class TQV_Item
{
public:
    // Name, document and parent are stored; no attributes; Enabled and FreeInternalItems set.
    TQV_Item(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent);
    TQV_Item(TQv_Document *aDocument, TQV_Item *aParent) : TQV_Item(QString(), aDocument, aParent) {}
    virtual ~TQV_Item();
    TQV_Item(const TQV_Item &) = delete;
    TQV_Item &operator=(const TQV_Item &) = delete;
    // Documents hold items by the million: they come from the block pool. Deleting through the base
    // gives the size of the item's own class.
    static void *operator new(std::size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void *item, std::size_t size) noexcept { BlockPool::deallocate(item, size); }

    // The item's class, and its name as the library's class questions use it ("TQv_Element").
    virtual TQvClass ClassKind() const { return TQvClass::Item; }
    QString ClassName() const;
    // This item as a container (containers and chapters), chapter, element, outlay, or null.
    virtual TQV_ItemContainer *asContainer() { return nullptr; }
    virtual const TQV_ItemContainer *asContainer() const { return nullptr; }
    TQv_Chapter *asChapter();
    const TQv_Chapter *asChapter() const;
    TQv_Element *asElement();
    const TQv_Element *asElement() const;
    TQv_Outlay *asOutlay();
    bool isDocument() const { return ClassKind() == TQvClass::Document; }

    // ---- attributes ----
    // The names become the table's (all values Unassigned); null: no attributes.
    void InitAttributes(TNames names);
    // The same from the first HighIndex + 1 names (all for -1); no names: no attributes.
    void InitAttributes(const TStringArray &Names, int HighIndex = -1) { InitAttributes(makeNames(Names, HighIndex)); }
    int AttributeCount() const { return FAttrNames ? FAttrNames->count() : 0; }
    const TNames &AttributeNames() const { return FAttrNames; }
    // The index of the attribute named name, or -1.
    int AttributeIndex(const QString &name) const { return FAttrNames ? FAttrNames->indexOf(name) : -1; }
    // The value at Index; throws "Индекс за пределами диапазона" outside the attributes.
    virtual Variant GetAttribute(int Index) const;
    // Stores Value at Index; OLE wide and 8-bit texts are normalised (not on a detail). Throws as
    // GetAttribute; nothing is stored then.
    virtual void SetAttribute(int Index, const Variant &Value);
    // All values in index order.
    TVariantArray GetAttributeValues() const;
    // Stores all values as they are; throws "Некорректные данные" when the count differs.
    void SetAttributeValues(const TVariantArray &Values);
    // The cleaned text (both ends trimmed) of attribute Index; empty when the item has no such attribute.
    QString AttributeText(int Index) const;
    // Stores a value without normalisation.
    void StoreAttribute(int Index, Variant Value);

    // ---- properties ----
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    TQv_Document *Document() const { return FQv_Document; }
    virtual void SetDocument(TQv_Document *Value);
    TQV_Item *Parent() const { return FParent; }
    void SetParent(TQV_Item *Value) { FParent = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool FreeInternalItems() const { return FFreeInternalItems; }
    void SetFreeInternalItems(bool Value) { FFreeInternalItems = Value; }
    const Variant &Tag() const;
    void SetTag(const Variant &Value);
    const Variant &SecondaryTag() const;
    void SetSecondaryTag(const Variant &Value);
    // Whether some attribute has a value.
    bool HasAttributeValues() const { return !FAttributes.empty(); }
    // Whether the item holds no more than a new one: no values, no internal items, no tags, enabled.
    bool HoldsNothing() const
    {
        return FAttributes.empty() && FInternalItems.empty() && !FTags && FEnabled && FFreeInternalItems;
    }
    // The container whose list holds this item, or null.
    TQV_ItemContainer *ListOwner() const { return FListOwner; }
    // The document's type (a price list without a document).
    TQv_XMLDocumentType DocumentType() const;

    // ---- internal items ----
    int InternalItemCount() const { return FInternalItems.count(); }
    // Throws "Индекс за пределами диапазона" outside the list.
    TQV_Item *GetInternalItem(int Index) const;
    // Appends aItem and makes this item its parent; returns it.
    virtual TQV_Item *AppendInternalItem(std::unique_ptr<TQV_Item> aItem);
    // Takes aItem out of the internal items (its parent is left) and hands it back; null when it
    // is not an internal item.
    std::unique_ptr<TQV_Item> ExtractInternalItem(TQV_Item *aItem);
    // Takes aItem out (parent cleared); with FreeObject it is freed, else handed back. An item that
    // is not an internal item is left alone: this item does not own it.
    std::unique_ptr<TQV_Item> DeleteInternalItem(TQV_Item *aItem, bool FreeObject);

    // The cost item of a kind (the last one when several), created when missing; its "Value"
    // rewritten, or the value appended as a further zone value. Numbers made text (the rounded kinds,
    // an appended value) are made under regional, the process's settings by default.
    TQV_Item *AddInternalCost(TQv_Cost aCostType, const Variant &aValue, bool RewriteValue,
                              const RegionalSettings &regional = regionalSettings());
    // The cost item with aValue at position ZoneIndex of a "general z1 .. zN" list of ZoneCount zones.
    // Throws the list index error for a ZoneIndex outside the list; nothing is stored then.
    TQV_Item *AddInternalCostEx(TQv_Cost aCostType, const Variant &aValue, int ZoneCount, int ZoneIndex,
                                bool RewriteValue);
    // The first cost item of a kind, or null.
    TQV_Item *GetInternalCost(TQv_Cost aCostType) const;
    // The cost's value for a zone (0-based) as a floating-point number; Unassigned without the cost.
    Variant GetInternalCostValue(TQv_Cost aCostType, int ZoneIndex) const;
    // The value of a cost item for a zone, as text; Unassigned for null or a zone outside the list.
    Variant GetInternalCostValue(const TQV_Item *aItem, int ZoneIndex) const;
    // Puts aValue into zone ZoneIndex (1-based) of this item's own attribute AttrIndex.
    void SetCostAttributeEx(int AttrIndex, const Variant &aValue, int ZoneCount, int ZoneIndex, bool RewriteValue);
    TQV_Item *AddInternalProperty(TQv_Item_Property aPropertyType, const Variant &aValue, bool RewriteValue);
    TQV_Item *GetInternalProperty(TQv_Item_Property aPropertyType) const;
    // The property's value for a zone as text (-1 or past the end: the last one).
    Variant GetInternalPropertyValue(TQv_Item_Property aPropertyType, int ZoneIndex) const;
    // A new container of a kind (a chapter for cntChapter) named for the document type, not attached.
    std::unique_ptr<TQV_ItemContainer> CreateContainer(TQv_Container aContainerType) const;
    // The internal container of a kind, created in kind order when missing.
    TQV_ItemContainer *AddInternalContainer(TQv_Container aContainerType);
    TQV_ItemContainer *GetInternalContainer(TQv_Container aContainerType) const;

    // ---- copying and clearing ----
    // Values become Unassigned (names stay); internal items are cleared and dropped. Those dropped
    // while FreeInternalItems is off are handed back, for their owner elsewhere; else they are freed.
    virtual std::vector<std::unique_ptr<TQV_Item>> Clear();
    // Copies name, enabled, tag, attributes and (copies of) internal items from Source. Throws
    // "Несовместимые типы данных" unless Source is of this item's class (a plain item takes any).
    virtual void Assign(const TQV_Item *Source, bool ClearSubitems);
    // A new empty item of this item's class; throws "Недопустимая операция" for a document.
    std::unique_ptr<TQV_Item> CreateOfSameClass(TQv_Document *aDocument) const;

    // ---- XML ----
    // Writes the item as a new child element of ParentNode (a document onto ParentNode itself) and
    // returns the node its children belong under; ParentNode when nothing was attached. Numbers and
    // dates are written under regional, the process's settings by default.
    virtual XmlNode WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                                const RegionalSettings &regional = regionalSettings());
    // Writes the item with everything below it as the next element of out, exactly as WriteToNode and a
    // save of the DOM would; nothing for a disabled item.
    virtual void WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                               const RegionalSettings &regional);
    // Reading is written once, against XmlReader (a file read forward or a built tree); these three
    // read a node of a tree through it.
    // Sets every attribute from Node (absent ones Unassigned); returns how many were present.
    int ReadAttributes(XmlNode Node);
    // Reads the items that Node's children stand for (costs, properties and internal containers; a
    // container's children); returns how many the class counts.
    int ReadChildNodes(XmlNode Node, TCodeList *CodeList, bool TreeOnly, bool SynchronizeFolders);
    // Reads the item from Node when Node's name equals Name; returns Node, or null when it does not.
    // Throws "Не определен родительский узел" for a null node, and refuses nesting beyond
    // kMaxReadDepth items.
    XmlNode ReadFromNode(XmlNode Node, bool ReadSubitems, TCodeList *CodeList, bool TreeOnly,
                         bool SynchronizeFolders);
    static constexpr int kMaxReadDepth = 256;

    // The same from the start element that reader stands on, as part of the read that context is for
    // (a document's or one of the three above). ReadElement and ReadElementChildren read through the
    // element's end, where the reader stands afterwards; ReadElement answers false when the element's
    // name is not Name (the element is passed over then).
    virtual bool ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList,
                             bool TreeOnly, bool SynchronizeFolders);
    int ReadElementAttributes(const XmlReader &reader, ReadContext &context);
    // The value that reading stores at Index from the reader's attribute: normalised unless on a
    // detail, and shared with equal values read before when the read shares them.
    Variant ReadAttributeValue(const XmlReader &reader, ReadContext &context, int attribute, int Index) const;
    virtual int ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool TreeOnly,
                                    bool SynchronizeFolders);

    // ---- numbers and captions ----
    // The short number with the numbers of the number-forming chapters and the document in front.
    QString PrefixNumber(const QString &ShortNumber) const;
    // The caption with the captions of the title-forming chapters in front.
    QString PrefixCaption(const QString &Caption, bool DisabledChapters, bool DeleteDelim);
    // A number, or a caption that starts with one, as groups joined by the document's delimiter.
    QString BreakNumberText(const QString &Text);

protected:
    // A new empty item of the same class; the document's override refuses.
    virtual std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const;
    // The zone count of the document (items of its Zones container), 0 without a document.
    int DocumentZoneCount() const;
    // An attribute that writing puts out: Text shows the stored text, or Made when it had to be made.
    struct TWrittenAttribute
    {
        int Index = 0;
        QStringView Text;
        QString Made;
    };
    // The attributes that writing puts out, with the code prefix where it applies.
    using TWrittenAttributes = QVarLengthArray<TWrittenAttribute, 16>;
    TWrittenAttributes WrittenAttributes(bool MakePrefixGroup, const RegionalSettings &regional) const;
    // Whether writing leaves out an internal item (a zero cost in a document of at most one zone).
    bool SkipsInternalItem(const TQV_Item &item, const RegionalSettings &regional) const;
    // Streams the item's own element (start, attributes, internal items) and returns whether one was
    // started; the caller writes what goes inside and ends it.
    bool StartStreamElement(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                            const RegionalSettings &regional);
    // Reports a reading step to the progress callback.
    void ReportProgress(int stepCount) const;
    // Whether the element the reader stands on is named Name.
    bool NameMatches(const XmlReader &reader) const;
    // Whether this is a container of a kind that its document does not read.
    bool ExcludedFromReading() const;
    TInternalItems &InternalItems() { return FInternalItems; }
    const TInternalItems &InternalItems() const { return FInternalItems; }
    QString CleanAttributeText(int Index) const;

private:
    friend class TQV_ItemContainer;
    using TAttributeValue = SparseValues::Slot;
    struct TTags
    {
        Variant Tag;
        Variant SecondaryTag;
    };
    const Variant *FindValue(int index) const;
    TQV_Item *FirstInternalItemNamed(const QString &name) const;

    SparseValues FAttributes;
    TNames FAttrNames;
    TInternalItems FInternalItems;
    QString FName;
    TQv_Document *FQv_Document = nullptr;
    TQV_Item *FParent = nullptr;
    TQV_ItemContainer *FListOwner = nullptr;
    std::unique_ptr<TTags> FTags; // rarely set: kept out of the item until then
    bool FFreeInternalItems = true;
    bool FEnabled = true;
};
