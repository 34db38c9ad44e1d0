#pragma once

#include <QHash>
#include <QString>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Lets equal texts share one copy: a text met again (recently enough to be remembered) is handed back
// as the copy kept the first time. Files of many items repeat their values (units, kinds, resource
// names, counts), and a document read from one holds each such value once instead of once per item.
class SharedTexts
{
public:
    SharedTexts() : m_texts(kSlots), m_raws(kSlots) {}

    // text, or the equal text kept before.
    QString share(QString text)
    {
        m_lastShared = false;
        if (text.size() > kLongest)
            return text;
        const std::size_t hash = qHash(text);
        TextSlot &slot = m_texts[hash & (kSlots - 1)];
        m_lastShared = slot.hash == hash && slot.text.size() == text.size()
            && std::memcmp(slot.text.constData(), text.constData(), std::size_t(text.size()) * sizeof(QChar)) == 0;
        if (m_lastShared)
            return slot.text;
        // One text per slot: a text that collides replaces the one kept.
        slot.hash = hash;
        slot.text = text;
        return text;
    }

    // The text of raw, a value as one source holds it, made by decode(raw) unless the same raw value
    // was met before: then the text kept then, without decoding again.
    template <class Decode>
    QString shareRaw(std::string_view raw, Decode &&decode)
    {
        m_lastShared = false;
        if (raw.size() > std::size_t(kLongest))
            return decode(raw);
        const std::size_t hash = qHashBits(raw.data(), raw.size());
        RawSlot &slot = m_raws[hash & (kSlots - 1)];
        m_lastShared = slot.hash == hash && slot.raw == raw;
        if (m_lastShared)
            return slot.text;
        QString text = decode(raw);
        slot.hash = hash;
        slot.raw.assign(raw);
        slot.text = text;
        return text;
    }

    // Whether the last text handed back was one kept before.
    bool lastShared() const { return m_lastShared; }

private:
    struct TextSlot
    {
        std::size_t hash = 0;
        QString text;
    };
    struct RawSlot
    {
        std::size_t hash = 0;
        std::string raw;
        QString text;
    };
    static constexpr std::size_t kSlots = 4096;
    static constexpr qsizetype kLongest = 256;
    std::vector<TextSlot> m_texts;
    std::vector<RawSlot> m_raws;
    bool m_lastShared = false;
};
