/*
 * Holds an initialisation file as a list of sections in file order, each a list of key and value
 * pairs, so that writing back keeps order and unknown entries. load parses UTF-8 text into that
 * list, value, integer and setValue look up and change it through findSection, and toBytes and
 * save turn it back into CR LF text. Pointers from findSection point into m_sections and hold only
 * until a section is added.
 */
#include "IniFile.h"

#include "Exception.h"
#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void IniFile::load(const QString &fileName)
{
    // Cleared first, so a file that cannot be opened leaves an empty set rather than the previous
    // file's entries.
    m_sections.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    Section *current = nullptr;
    // Splitting on LF alone works for CR LF files too, since trimmed drops the CR.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A missing ] takes the rest of the line; "[ Main ]" gives Main. A repeated section
            // merges into the first of that name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            current = findSection(name);
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first section, lines without = and lines with an empty key are skipped,
        // so save does not write them back.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // Only the first = splits: a=b=c gives key a and value b=c.
        const QString value = line.mid(eq + 1).trimmed().toString();
        bool found = false;
        for (auto &entry : current->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the first occurrence wins, as the system's reader does
                break;
            }
        }
        if (!found)
            current->entries.emplace_back(key, value);
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (auto &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = findSection(section)) {
        for (const auto &entry : s->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
    }
    return defaultValue;
}

long long IniFile::integer(const QString &section, const QString &key, long long defaultValue) const
{
    bool ok = false;
    // Any text that is not wholly a decimal number, such as 12abc or an empty value, gives
    // defaultValue.
    const long long result = value(section, key).toLongLong(&ok, 10);
    return ok ? result : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (auto &entry : s->entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const auto &section : m_sections) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const auto &entry : section.entries)
            text += entry.first + QLatin1Char('=') + entry.second + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void IniFile::save(const QString &fileName) const
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        throw Exception(QStringLiteral("Не удалось создать папку «%1» для файла настроек").arg(info.absolutePath()));
    saveFileWhole(fileName, [this](QIODevice &device) { device.write(toBytes()); });
}
