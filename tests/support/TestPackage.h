#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Builds small .xlsx packages part by part, for the cases that no spreadsheet application writes.
struct TestPackage
{
    std::vector<std::pair<QString, QByteArray>> parts;

    TestPackage &add(const QString &name, const QByteArray &content)
    {
        parts.emplace_back(name, content);
        return *this;
    }
    // The package as zip bytes.
    QByteArray bytes() const;
    // Writes the package to fileName.
    void save(const QString &fileName) const;

    // A one-sheet workbook: sheetXml is the whole worksheet part; sharedStrings and styles are added
    // when not empty.
    static TestPackage workbook(const QByteArray &sheetXml, const QByteArray &sharedStrings = {},
                                const QByteArray &styles = {});
    // Wraps sheetData content (rows) and extra worksheet children (after sheetData) into a worksheet part.
    static QByteArray worksheet(const QByteArray &sheetData, const QByteArray &before = {}, const QByteArray &after = {});
};
