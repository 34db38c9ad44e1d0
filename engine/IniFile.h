#pragma once

#include <QString>
#include <utility>
#include <vector>

// A small initialisation file: sections in square brackets, "key=value" lines. Section and key names
// match without regard to case; order and unknown entries are kept when the file is written back.
class IniFile
{
public:
    // Reads fileName; a missing or unreadable file gives an empty set.
    void load(const QString &fileName);
    // The value of key in section, or defaultValue when absent.
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // The integer value (decimal, optional sign), or defaultValue when absent or not an integer.
    long long integer(const QString &section, const QString &key, long long defaultValue) const;
    // Sets a value; a new section goes to the end of the file, a new key to the end of its section.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Drops a section and its entries; nothing when there is none.
    void removeSection(const QString &section);
    // The text of the file, lines ended by CR LF.
    QByteArray toBytes() const;
    // Writes the file whole or not at all; throws Exception naming the file and the reason.
    void save(const QString &fileName) const;

private:
    struct Section
    {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    std::vector<Section> m_sections;
};
