#include "ReadContext.h"

#include "Exception.h"
#include "NameTable.h"
#include "PriceBaseMessages.h"
#include "PriceBaseText.h"
#include "TCodeList.h"
#include "TQV_ItemContainer.h"
#include "TQv_Document.h"
#include "TQv_Element.h"
#include "XmlReader.h"

#include <array>
#include <cstring>
#include <string>

using namespace PriceBaseText;

// Shares the attribute values read while a document is read: a value whose bytes were met before is
// handed back as the value made of them then, neither decoded nor normalised again, and every item
// holding it holds one copy. An attribute whose values seldom repeat (prices, most captions) is looked
// up only for one value in kSample, which would cost more than it saves otherwise; the sampled values
// tell when its values start to repeat.
class SharedValues
{
public:
    // The value of the reader's attribute as an item stores it (see StoredText).
    Variant value(const XmlReader &reader, int attribute, const NameTable *table, int index, bool normalise)
    {
        Statistics &s = m_statistics[(std::uintptr_t(table) / alignof(NameTable) + std::uintptr_t(index) * 31)
                                     % m_statistics.size()];
        if (s.table != table || s.index != index)
            s = Statistics{table, index};
        if (s.tries >= kTrial && s.hits * 8 < s.tries && ++s.passed % kSample != 0)
            return StoredText(reader.attributeValue(attribute), normalise);
        std::string_view bytes;
        XmlEncoding encoding = XmlEncoding::Utf8;
        QString decoded;
        const bool raw = reader.attributeBytes(attribute, bytes, encoding);
        if (!raw) {
            // Values with references are told apart by their text.
            decoded = reader.attributeValue(attribute);
            bytes = std::string_view(reinterpret_cast<const char *>(decoded.constData()),
                                     std::size_t(decoded.size()) * sizeof(QChar));
        }
        // The recent values count most.
        if (++s.tries == 4 * kTrial) {
            s.tries /= 2;
            s.hits /= 2;
        }
        if (bytes.size() > kLongest)
            return StoredText(raw ? reader.attributeValue(attribute) : std::move(decoded), normalise);
        const unsigned key = (raw ? unsigned(encoding) + 1 : 0) * 2 + unsigned(normalise);
        const std::uint64_t hash = hashOf(bytes, key);
        Entry &entry = m_entries[(hash >> 40) & (kEntries - 1)];
        if (entry.hash == hash && entry.key == key && std::string_view(entry.bytes) == bytes) {
            ++s.hits;
            return entry.value;
        }
        // One value per entry: a value that collides replaces the one kept. A decoded text is copied,
        // not moved: bytes lies in it until the entry keeps them.
        Variant value = StoredText(raw ? reader.attributeValue(attribute) : decoded, normalise);
        entry.hash = hash;
        entry.key = key;
        entry.bytes.assign(bytes);
        entry.value = value;
        return value;
    }

private:
    // Values are short: eight bytes at a time with a multiply, the last ones in loads of fixed size
    // (bytes copied one by one into a word would make the load of the word wait for them). A value
    // that collides only misses the entry, so a hostile file gains nothing from collisions.
    static std::uint64_t hashOf(std::string_view bytes, unsigned key)
    {
        constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xFF51AFD7ED558CCDull;
        const auto word = [](const char *at) {
            std::uint64_t w;
            std::memcpy(&w, at, 8);
            return w;
        };
        const auto half = [](const char *at) {
            std::uint32_t w;
            std::memcpy(&w, at, 4);
            return std::uint64_t(w);
        };
        const char *p = bytes.data();
        const std::size_t n = bytes.size();
        std::uint64_t h = (n << 8 | key) * k1;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            h = (h ^ word(p + i)) * k2;
            h ^= h >> 29;
        }
        if (i < n) {
            std::uint64_t last;
            if (n >= 8)
                last = word(p + n - 8);
            else if (n >= 4)
                last = half(p) | half(p + n - 4) << 32;
            else
                last = std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8
                    | std::uint64_t(std::uint8_t(p[n - 1])) << 16;
            h = (h ^ last) * k2;
        }
        h ^= h >> 32;
        return h * k1;
    }

    static constexpr unsigned kTrial = 256;
    static constexpr unsigned kSample = 64;
    static constexpr std::size_t kLongest = 512;
    static constexpr std::size_t kEntries = 4096;
    struct Statistics
    {
        const NameTable *table = nullptr;
        int index = -1;
        unsigned tries = 0;
        unsigned hits = 0;
        unsigned passed = 0;
    };
    // A value with the bytes it was made from and how: their encoding (0 for a decoded text's UTF-16)
    // and whether it was normalised.
    struct Entry
    {
        std::uint64_t hash = 0;
        unsigned key = 0;
        std::string bytes;
        Variant value;
    };
    std::array<Statistics, 256> m_statistics{};
    std::vector<Entry> m_entries = std::vector<Entry>(kEntries);
};

// What a read may change in a document, kept so that a refused file leaves the document as it was.
// The document's own state is one piece, copied whole; its attributes and those of the containers
// read into are kept through their values.
class ReadUndo
{
public:
    ReadUndo(TQv_Document &document, const std::vector<TQV_ItemContainer *> &filled, bool fillsCodeLists)
        : m_document(document), m_state(document.FState), m_names(document.AttributeNames()),
          m_values(document.GetAttributeValues()), m_fillsCodeLists(fillsCodeLists)
    {
        for (TQV_ItemContainer *container : filled)
            m_containers.push_back({container, container->Name(), container->GetAttributeValues(), container->CheckItemsCode()});
    }

    // The containers were empty and so were the code lists (TQv_Document::ReadCanBeUndone).
    void restore()
    {
        if (m_fillsCodeLists && m_document.FState.CodeListsPrepared)
            for (TCodeList &list : m_document.FCodeLists)
                list.Clear();
        for (const Container &kept : m_containers) {
            kept.container->Clear();
            kept.container->SetAttributeValues(kept.values);
            kept.container->SetName(kept.name);
            kept.container->SetCheckItemsCode(kept.checkItemsCode);
        }
        m_document.InitAttributes(m_names);
        m_document.SetAttributeValues(m_values);
        m_document.FState = m_state;
    }

private:
    // What reading a top-level container sets on it besides its items.
    struct Container
    {
        TQV_ItemContainer *container;
        QString name;
        TVariantArray values;
        bool checkItemsCode;
    };
    TQv_Document &m_document;
    TQv_Document::State m_state;
    TNames m_names;
    TVariantArray m_values;
    bool m_fillsCodeLists;
    std::vector<Container> m_containers;
};

ReadContext::ReadContext(Values values)
    : m_shared(values == Values::Shared ? std::make_unique<SharedValues>() : nullptr)
{
}

ReadContext::~ReadContext() = default;

Variant ReadContext::value(const XmlReader &reader, int attribute, const NameTable *table, int index, bool normalise)
{
    return m_shared ? m_shared->value(reader, attribute, table, index, normalise)
                    : StoredText(reader.attributeValue(attribute), normalise);
}

ReadContext::Level::Level(ReadContext &context, const XmlReader &reader) : m_context(context)
{
    if (m_context.m_depth >= TQV_Item::kMaxReadDepth)
        throw Exception(PriceBaseMessages::nestingTooDeep(TQV_Item::kMaxReadDepth, reader.nameText()));
    ++m_context.m_depth;
}

void ReadContext::makeCodeKey(const TQv_Element &element, QString &key)
{
    makeElementNumber(element, key, false, true, m_front);
}

void ReadContext::keepUndo(TQv_Document &document, const std::vector<TQV_ItemContainer *> &filled, bool fillsCodeLists)
{
    m_undo = std::make_unique<ReadUndo>(document, filled, fillsCodeLists);
}

void ReadContext::undo()
{
    if (m_undo)
        m_undo->restore();
}
