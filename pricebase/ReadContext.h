#pragma once

#include "NumberFront.h"
#include "Variant.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class NameTable;
class ReadUndo;
class SharedValues;
class TQV_Item;
class TQV_ItemContainer;
class TQv_Document;
class TQv_Element;
class XmlReader;

// What one read of a price-base file or tree carries down the items it reads, besides the reading
// parameters of the items' own read operations: the values shared between the items, the depth
// reached, the front of the code keys of the container being read, and, for a file read in one pass,
// the record that undoes the read. One read, one context, on one thread: nothing of it is global.
class ReadContext
{
public:
    // Whether equal attribute values read share one copy: a document's read does; a read of one
    // item's tree does not, which would cost more than it saves.
    enum class Values { Own, Shared };
    explicit ReadContext(Values values = Values::Own);
    ~ReadContext();
    ReadContext(const ReadContext &) = delete;
    ReadContext &operator=(const ReadContext &) = delete;

    // The value an item stores from the reader's attribute (PriceBaseText::StoredText), shared with an
    // equal value read before when values are shared. table and index name the attribute.
    Variant value(const XmlReader &reader, int attribute, const NameTable *table, int index, bool normalise);

    // One more level of items being read while it lives: every level is a recursive call, so a hostile
    // file must not nest deeper than the stack allows. Beyond TQV_Item::kMaxReadDepth levels it
    // refuses, naming the element the reader stands on.
    class Level
    {
    public:
        Level(ReadContext &context, const XmlReader &reader);
        ~Level() { --m_context.m_depth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        ReadContext &m_context;
    };

    // The code keys of the elements read into one container, for as long as it lives (while the
    // container reads its children): they share the front made for the first of them. The front of
    // the container that was being read before is kept aside meanwhile and comes back with the reading.
    class CodeKeys
    {
    public:
        explicit CodeKeys(ReadContext &context) : m_context(context), m_outer(std::move(context.m_front))
        {
            m_context.m_front.reset();
        }
        ~CodeKeys() { m_context.m_front = std::move(m_outer); }
        CodeKeys(const CodeKeys &) = delete;
        CodeKeys &operator=(const CodeKeys &) = delete;

    private:
        ReadContext &m_context;
        std::optional<NumberFront> m_outer;
    };
    // The code key of an element read into the container of the innermost CodeKeys with the codes
    // checked: its full number with the document's name (TQv_Element::Number(false, true)), made in key.
    void makeCodeKey(const TQv_Element &element, QString &key);

    // Keeps what a read in one pass may change in document, so that undo() can put it back: the
    // containers in filled, which are empty, and with fillsCodeLists the code lists, which are too.
    void keepUndo(TQv_Document &document, const std::vector<TQV_ItemContainer *> &filled, bool fillsCodeLists);
    bool keepsUndo() const { return m_undo != nullptr; }
    // Puts back what keepUndo kept; the document is as it was then.
    void undo();

private:
    std::unique_ptr<SharedValues> m_shared;
    int m_depth = 0;
    std::optional<NumberFront> m_front;
    std::unique_ptr<ReadUndo> m_undo;
};
