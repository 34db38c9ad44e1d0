#pragma once

#include "Variant.h"
#include "WorkbookData.h"
#include "Worksheet.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class SpreadsheetApplication;

// A workbook held open by a SpreadsheetApplication; a Variant can carry it, as readers pass workbooks
// around. It stays open, and findable, until close() or its application's quit().
class Workbook : public DispatchObject, public std::enable_shared_from_this<Workbook>
{
public:
    // Made by SpreadsheetApplication; reader is null for a new empty workbook.
    Workbook(const std::shared_ptr<SpreadsheetApplication> &application, QString fullName,
             std::unique_ptr<WorkbookReader> reader);
    ~Workbook() override;

    // The full path of the workbook's file (a name such as "Книга1" for a new workbook).
    const QString &fullName() const { return m_fullName; }
    bool isOpen() const { return m_open; }
    // The application holding it; null once it is closed.
    std::shared_ptr<SpreadsheetApplication> application() const;
    // Closes the workbook; nothing is ever written back, whatever saveChanges says.
    void close(bool saveChanges = false);

    // Worksheets.Count.
    int worksheetCount() const;
    // Worksheets(i), 1-based; throws Exception naming the file outside 1..count or once closed.
    Worksheet &worksheet(int position);
    // Worksheets(name), compared without regard to case; throws Exception naming the sheet and the file.
    Worksheet &worksheet(const QString &name);
    // The same, or null when there is no such sheet.
    Worksheet *findWorksheet(const QString &name);
    // The worksheet names in workbook order.
    QStringList worksheetNames() const;

    // The reader behind the sheets; null for a new empty workbook or once closed.
    WorkbookReader *reader() const { return m_reader.get(); }

private:
    void ensureOpen() const;

    std::weak_ptr<SpreadsheetApplication> m_application;
    QString m_fullName;
    std::unique_ptr<WorkbookReader> m_reader;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    bool m_open = true;
};

// The workbook a Variant carries, or null.
std::shared_ptr<Workbook> workbookOf(const Variant &value);
