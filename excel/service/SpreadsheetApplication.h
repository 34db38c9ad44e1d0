#pragma once

#include "Variant.h"

#include <QString>
#include <memory>
#include <vector>

class Workbook;

// The program's own spreadsheet service, standing where an automation server would: it opens
// workbooks from their files, holds them open until they are closed and lets readers find them.
// Every application that was started and has not quit is listed by running().
class SpreadsheetApplication : public DispatchObject, public std::enable_shared_from_this<SpreadsheetApplication>
{
public:
    // Starts a new application and lists it as running. It shows nothing, so it has no alerts or
// visibility to set.
    static std::shared_ptr<SpreadsheetApplication> start();
    // The applications started and not yet quit, oldest first.
    static std::vector<std::shared_ptr<SpreadsheetApplication>> running();
    ~SpreadsheetApplication() override;

    // Workbooks.Open: reads the workbook's sheet list (not its cells); nothing is ever written back, so
    // there is no read-only choice to make. Throws Exception naming the file when it is missing,
    // unreadable, password-protected or not a workbook.
    std::shared_ptr<Workbook> openWorkbook(const QString &fileName);
    // Workbooks.Add: a new workbook with one empty sheet.
    std::shared_ptr<Workbook> addWorkbook();
    // Workbooks.Count.
    int workbookCount() const { return int(m_workbooks.size()); }
    // Workbooks(i), 1-based; null outside the list.
    std::shared_ptr<Workbook> workbook(int position) const;
    // Quit: closes every workbook without saving and stops being listed as running.
    void quit();
    bool isRunning() const { return m_running; }

private:
    SpreadsheetApplication() = default;
    friend class Workbook;
    // Called by a workbook that closes.
    void detach(const Workbook *workbook);

    std::vector<std::shared_ptr<Workbook>> m_workbooks;
    int m_newWorkbookNumber = 0;
    bool m_running = true;
};

// The application a Variant carries, or null.
std::shared_ptr<SpreadsheetApplication> applicationOf(const Variant &value);
