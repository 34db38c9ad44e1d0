#pragma once

#include "NumberSort.h"
#include "TQV_Item.h"

#include <QStringList>

class TQv_Detail;

// An item that owns an ordered list of child items and has a kind (TQv_Container) that names its
// element. Children's Parent is the container and their Document the container's document.
class TQV_ItemContainer : public TQV_Item
{
public:
    // The one attribute "Caption", an empty list, kind cntChapter, code checking off.
    TQV_ItemContainer(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent);
    TQV_ItemContainer(TQv_Document *aDocument, TQV_Item *aParent) : TQV_ItemContainer(QString(), aDocument, aParent) {}
    ~TQV_ItemContainer() override;

    TQvClass ClassKind() const override { return TQvClass::Container; }
    TQV_ItemContainer *asContainer() override { return this; }
    const TQV_ItemContainer *asContainer() const override { return this; }

    int ItemsCount() const { return FItems.count(); }
    // Children that are containers (direct children only).
    int ContainerCount() const;
    TQv_Container ContainerType() const { return FContainerType; }
    void SetContainerType(TQv_Container Value) { FContainerType = Value; }
    bool CheckItemsCode() const { return FCheckItemsCode; }
    void SetCheckItemsCode(bool Value) { FCheckItemsCode = Value; }

    // ---- list ----
    // Appends aObject (an item already in this list stays where it is) and sets its parent and
    // document; returns its index. Does not scan the list.
    int Add(std::unique_ptr<TQV_Item> aObject);
    template <class T>
    T *AddItem(std::unique_ptr<T> aObject)
    {
        T *raw = aObject.get();
        Add(std::move(aObject));
        return raw;
    }
    // Inserts aObject at Index (negative: 0, past the end: appended) unless already in the list.
    void Insert(std::unique_ptr<TQV_Item> aObject, int Index);
    int IndexOf(const TQV_Item *aObject) const;
    int ElementIndex(const TQV_Item *aElement) const { return IndexOf(aElement); }
    // Takes the child at Index out without freeing it (its parent stays); throws the list index error.
    std::unique_ptr<TQV_Item> Extract(int Index);
    // The same for a child; null when aObject is not one.
    std::unique_ptr<TQV_Item> Extract(TQV_Item *aObject);
    // The child at Index; throws the list index error outside the list.
    TQV_Item *GetItem(int Index) const;
    TQV_Item *operator[](int Index) const { return GetItem(Index); }

    // ---- containers and searches ----
    TQV_ItemContainer *FindChildContainer(TQv_Container aContainerType) const;
    // The first child container of a kind; with CreateCNT a new plain one is added when missing.
    TQV_ItemContainer *ContainerByType(TQv_Container CNTType, bool CreateCNT);
    // Appends every child container (with Resursive, each followed by its own, depth first).
    void EnumContainers(std::vector<TQV_ItemContainer *> &Dest, bool Resursive) const;
    // Whether the tree below holds an item that is not a container.
    bool IncludeItems() const;
    // Sets Enabled of every item below, at every depth.
    void SetChildEnabled(bool Value);
    // The last element of a depth-first walk, or null.
    TQV_Item *LastElement() const;
    // The first item of the class named ItemTypeName (any letter case) whose Tag equals TagValue;
    // an outlay's resource counts too. With SearchInChilds a child container's subtree comes first.
    TQV_Item *ItemByTag(const Variant &TagValue, const QString &ItemTypeName, bool SearchInChilds) const;
    void ItemsByTag(std::vector<TQV_Item *> &Dest, const Variant &TagValue, const QString &ItemTypeName,
                    bool SearchInChilds) const;
    // As ItemByTag, matching the cleaned text of attribute AttributeIndex exactly.
    TQV_Item *ItemByAttribute(const QString &AttributeValue, int AttributeIndex, const QString &ItemTypeName,
                              bool SearchInChilds) const;

    // ---- details ----
    // A new detail (factor, work, note or zone) appended to this list; throws
    // "Контейнер несовместимого типа" in other containers.
    TQv_Detail *NewDetail(const QString &aCaption);
    // Copies Details (or, for null, each chapter's own factor, works and note lists, which leave the
    // chapters) into the elements below, after the details they already have.
    void MoveDetailsToElements(const TQV_ItemContainer *Details);
    // Copies chapters (caption only) and elements (from price-list elements) into Dest; prices are
    // made text under regional, the process's settings by default.
    void CopyTreeTo(TQV_ItemContainer *Dest, bool ConvertBasePrice, const RegionalSettings &regional = regionalSettings()) const;

    // ---- numbers and captions ----
    void EnumElementNumbers(NumberList &Dest, bool ShortValue, bool IncludeDocName, bool SortList) const;
    // Dest: elements by full number; result: positions where the unit changes.
    std::vector<int> IndexElementByUnit(NumberList &Dest) const;
    void BreakElementNumbers();
    void NormalizeNumbers(const QString &NumberMask);
    void GlueElementCaptions(bool DisabledChapters, bool SetTitleFormativeFalse, bool DeleteDelim);
    void BreakElementCaptions();

    // ---- sorting by number ----
    // Orders the child chapters of a chapter, subchapter or top-level content list by "Number" when
    // all children are containers; with Recursive every child container too. Throws
    // "Выполенние невозможно" outside a document or in an index document.
    void SortChaptersByNumber(bool Recursive);
    // Orders elements by number as the document type wants: price-list and index lines in place, the
    // elements of a price-base data table (or of any chapter of a resource document) regrouped into
    // their chapters, outlays by their resource, details by "Number". BreakNumber compares numbers
    // group by group. Throws "Выполенние невозможно" outside a document.
    void SortElementsByNumber(bool Recursive, bool BreakNumber);

    // ---- overrides ----
    void SetDocument(TQv_Document *Value) override;
    std::vector<std::unique_ptr<TQV_Item>> Clear() override;
    // Source must be a container ("Объекты несовместимого типа"); children are copied after (or,
    // with ClearSubitems, instead of) the present ones.
    void Assign(const TQV_Item *Source, bool ClearSubitems) override;
    XmlNode WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                        const RegionalSettings &regional = regionalSettings()) override;
    void WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                       const RegionalSettings &regional) override;
    // WriteToStream that tells whether the container's own element was written with something inside.
    bool StreamContainer(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup, const RegionalSettings &regional);
    // The children read as containers are counted; elements, details and outlays are not.
    int ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool TreeOnly,
                            bool SynchronizeFolders) override;

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;
    // The container writing, with CheckAttributes for the container's own element.
    XmlNode WriteContainer(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup, const RegionalSettings &regional);
    const TInternalItems &Items() const { return FItems; }

private:
    void Adopt(TQV_Item *aObject);
    // Whether writing goes on after the kind and naming checks; names the container for its kind.
    bool PrepareWrite();
    bool PrefixGroupWritten(bool MakePrefixGroup) const;
    TQV_Item *FindItemByTag(const Variant &TagValue, const QString &ItemTypeName, bool SearchInChilds) const;
    void MakeGroup(int S, int E, const QString &G, int &i);
    void SortOutlaysByResource(NumberCompare compare);
    void RegroupElementsByNumber(NumberCompare compare);
    void DetachElementsAndContainers(std::vector<std::unique_ptr<TQV_Item>> &elements,
                                     std::vector<std::unique_ptr<TQV_Item>> &containers);
    QString OwnCaption() const { return CleanAttributeText(0); }

    TInternalItems FItems;
    bool FCheckItemsCode = false;
    TQv_Container FContainerType = cntChapter;
};
