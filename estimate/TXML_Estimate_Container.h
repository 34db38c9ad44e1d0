#pragma once

#include "OwnedList.h"
#include "TXML_Estimate_Item.h"

#include <memory>
#include <vector>

class TXML_Estimate_Index;

// The kinds of container, each with its element name (kind 0 has none).
enum TQv_Est_Container {
    ecUnknow,
    ecParameters,
    ecIndexes,
    ecIndexAddOnTypes,
    ecIndexesPos,
    ecIndexesRes,
    ecCommonIndexA,
    ecCommonIndexB,
    ecRegionalK,
    ecTerZoneK,
    ecVidRab_Catalog,
    ecVids_Rab,
    ecVidRab_Group,
    ecKoefficients,
    ecWinterCatalog,
    ecChapter,
    ecChapters,
    ecAddZatrats,
    ecAddZatrGlava,
    ecOsInfo,
    ecSigns,
    ecResources,
    ecImplementation,
    ecWorksList,
    ecVariables,
    ecIndexesAddOns,
};
constexpr int kEstContainerKindCount = ecIndexesAddOns + 1;

// The element name of a container kind; empty for ecUnknow.
const QString &ContainerElementName(TQv_Est_Container kind);
// The kind whose element name is name (kinds 1 to 25), or ecUnknow.
TQv_Est_Container ContainerKindByName(const QString &name);

// Overhead ("CommonNK") or profit ("CommonPK") common coefficient.
enum TQv_CommonK_Type { cktNR, cktSP };

// An item that owns an ordered list of child items. Children are owned through std::unique_ptr;
// their Parent is the container and their Estimate the container's Estimate. Freeing a container
// frees its whole subtree.
class TXML_Estimate_Container : public TXML_Estimate_Item
{
public:
    // An empty container of kind ecUnknow, without attributes and with an empty Name.
    explicit TXML_Estimate_Container(TXML_Estimate_Document *aDocument = nullptr);
    ~TXML_Estimate_Container() override;

    // Takes aObject as the last child, sets its Parent and Estimate, reports its Name to the
    // document's OnContainerReplenish (when this container has a document with a handler) and
    // returns its index. Throws for a null item.
    int Add(std::unique_ptr<TXML_Estimate_Item> aObject);
    // Add that returns the item itself.
    template <class T>
    T *AddItem(std::unique_ptr<T> aObject)
    {
        T *raw = aObject.get();
        Add(std::move(aObject));
        return raw;
    }
    // Takes aObject at Index without an event and returns Index; an Index at or past the end is Add.
    // Throws the list index error for a negative Index, and for a null item.
    int Insert(int Index, std::unique_ptr<TXML_Estimate_Item> aObject);
    // Takes aObject out of the children. With FreeObject it is freed and null is returned; without,
    // ownership passes to the caller through the result, with Parent cleared. An item that is not a
    // child is not touched (this container does not own it) and null is returned; a loose item is
    // freed by handing its unique_ptr to the overload below.
    std::unique_ptr<TXML_Estimate_Item> Delete(TXML_Estimate_Item *aObject, bool FreeObject);
    // Delete for an item the caller owns: with FreeObject it is freed, otherwise handed back. Should
    // the item also be one of the children, the list lets go of it first, so it is freed once only.
    std::unique_ptr<TXML_Estimate_Item> Delete(std::unique_ptr<TXML_Estimate_Item> aObject, bool FreeObject);
    // Moves the child aObject to NewIndex. Throws when aObject is not a child or NewIndex is outside.
    void Move(TXML_Estimate_Item *aObject, int NewIndex);
    // Frees all children.
    void Clear();
    // Number of children.
    int ItemCount() const { return int(FItems.size()); }
    int GetItemCount() const { return ItemCount(); }
    // The child at Index; throws the list index error outside 0..ItemCount()-1.
    TXML_Estimate_Item *GetItem(int Index) const;
    // The index of a child, or -1.
    int IndexOf(const TXML_Estimate_Item *aObject) const;

    // The container kind; ecUnknow after construction.
    TQv_Est_Container ContainerType() const { return FContainerType; }
    // Stores the kind, sets Name to its element name and, when the kind has an attribute table, the
    // attribute names (values cleared; ecParameters also its option names).
    void SetContainerType(TQv_Est_Container Value);
    // The first child container (of any class) of kind Index. When there is none and AddContainer is
    // set, a new container of that kind is placed before the first child container of a higher kind
    // (without an event) or, when there is none, appended with Add; otherwise null.
    TXML_Estimate_Container *Containers(TQv_Est_Container Index, bool AddContainer);

    // A new chapter-kind container "Chapter" appended with Add.
    TXML_Estimate_Container *AddChapter();
    // A new "Chapter" inserted at Index without an event (appended with Add at or past the end).
    TXML_Estimate_Container *InsertChapter(int Index);
    // A new chapter-kind container written as "Header", appended with Add.
    TXML_Estimate_Container *AddHeader();
    // The "Vid_Rab" child whose "ID" equals aID as a value, or a new one ("Nacl", "Plan" 0, masks
    // "ФОТ"). Only in ecVidRab_Catalog, ecVids_Rab and ecVidRab_Group; null elsewhere.
    TXML_Estimate_Item *AddVidRab(int aID);
    // A new "K" coefficient with "Value_PZ" to "Value_MT" 1. Only in ecKoefficients; null elsewhere.
    TXML_Estimate_Item *AddCoefficient();
    // A new "AddZatr". Only in ecAddZatrats and ecAddZatrGlava; null elsewhere.
    TXML_Estimate_Item *AddAddZatr();
    // A new "Index" with "PZ" to "MT" 1. Only in ecIndexesPos and ecIndexesRes; null elsewhere.
    TXML_Estimate_Index *AddIndex();
    // A new "WinterK" (or "CommonWinterK" with Common) with "PZ" to "MT" 1. Only in ecWinterCatalog.
    TXML_Estimate_Item *AddWinterK(bool Common);
    // A new "CommonNK" (cktNR) or "CommonPK" (cktSP). Only in ecParameters; null elsewhere.
    TXML_Estimate_Item *AddCommonK(TQv_CommonK_Type CoeffType);
    // A new "MtsnNPZpm" with "NB", "PB", "NC", "PC" 0. Only in ecParameters; null elsewhere.
    TXML_Estimate_Item *AddMtsnNPZpm();

    // Appends every position of the subtree in document order; positions are not entered, so their
    // resource lines are not included. Dest does not own the items.
    void EnumPositions(std::vector<TXML_Estimate_Position *> &Dest) const;
    // Appends every leaf item (non-container) of the subtree in document order.
    void EnumItems(std::vector<TXML_Estimate_Item *> &Dest) const;

    // Sort the children (not stable), then each child container named "Chapter" the same way.
    // By "SysID", else "ID" (numbers). Throws when such a value is not a number (order then partial).
    void SortByID();
    // By "SysID", else "Number", else "Glava" (numbers), else "Code" (text without letter case).
    void SortByNumbers();
    // By "Caption", without letter case.
    void SortByCaption();

    // Lifts the grandchildren one level up when every child is a container with "SysID" set whose
    // own children are all containers with "SysID" set: the children leave the list and their
    // children are appended with Add, in order. Returns the emptied former children (the caller owns
    // them); nothing changes and nothing is returned when any child fails the check.
    std::vector<std::unique_ptr<TXML_Estimate_Item>> LowerLevel();

    // The item's element, then every enabled child inside it.
    XmlNode WriteToNode(XmlNode ParentNode, const RegionalSettings &regional = regionalSettings()) override;

    TXML_Estimate_Container *asContainer() override { return this; }
    const TXML_Estimate_Container *asContainer() const override { return this; }

    // Reading accepts at most this many nested containers.
    static constexpr int kMaxReadDepth = 256;

protected:
    // The item's attributes, then the children it recognises: containers of kinds 1 to 25 (made with
    // AddChapter and SetContainerType), "Position", resource lines in a position's "Resources" and
    // prices in a position. Other children are passed over. Throws on nesting deeper than 256 levels.
    bool readElement(XmlReader &reader, int depth) override;
    // Reports ElementName to the document's OnContainerReplenish, when there is a handler.
    void NotifyReplenish(const QString &ElementName) const;
    // Makes an item of a catalogue kind with this container's Estimate.
    std::unique_ptr<TXML_Estimate_Item> MakeItem(EstimateElement kind) const;
    // Takes aObject at Index (clamped to the end) without an event.
    void InsertSilently(int Index, std::unique_ptr<TXML_Estimate_Item> aObject);
    // Hands all children to the caller, leaving the list empty.
    std::vector<std::unique_ptr<TXML_Estimate_Item>> TakeAll();

private:
    void WriteChildrenToStream(XmlStreamWriter &out, const RegionalSettings &regional) override;
    // Reads the children up to the container's end element.
    void readChildren(XmlReader &reader, int depth);
    using Compare = int (*)(const TXML_Estimate_Item *, const TXML_Estimate_Item *);
    void SortWith(Compare compare);
    void Adopt(TXML_Estimate_Item *aObject);
    friend class TXML_Estimate_Position;
    friend class TXML_Estimate_Document;

    OwnedList<TXML_Estimate_Item> FItems;
    TQv_Est_Container FContainerType = ecUnknow;
};

// Equality of two values as values: texts as texts, otherwise as numbers (the text "100" equals 100).
bool EqualAsValues(const Variant &a, const Variant &b);
// The sort comparisons (<0, 0, >0); items of different classes, or null, are equal.
int CompareItemsByNumbers(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B);
int CompareItemsByID(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B);
int CompareItemsByCaption(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B);
// Sorts items[0..count) with the list quicksort (not stable) under compare.
void QuickSortItems(std::vector<std::unique_ptr<TXML_Estimate_Item>> &items,
                    int (*compare)(const TXML_Estimate_Item *, const TXML_Estimate_Item *));
