/*
 * Keeps a process-wide list of started applications under a mutex, and in each application the
 * workbooks it holds open. openWorkbook and addWorkbook throw once the application has quit. quit
 * closes the workbooks from the last; each close calls detach, which removes it from the list.
 * quit then takes the application off the running list.
 */
#include "SpreadsheetApplication.h"

#include "ExcelMessages.h"
#include "Exception.h"
#include "Workbook.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::shared_ptr<SpreadsheetApplication>> applications;
};

Registry &registry()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::start()
{
    std::shared_ptr<SpreadsheetApplication> application(new SpreadsheetApplication);
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.applications.push_back(application);
    return application;
}

std::vector<std::shared_ptr<SpreadsheetApplication>> SpreadsheetApplication::running()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // A copy is returned under the lock, so callers walk it without holding the mutex.
    return r.applications;
}

SpreadsheetApplication::~SpreadsheetApplication() = default;

std::shared_ptr<Workbook> SpreadsheetApplication::openWorkbook(const QString &fileName)
{
    if (!m_running)
        throw Exception(ExcelMessages::applicationQuit());
    QFileInfo info(fileName);
    if (!info.exists())
        throw Exception(ExcelMessages::fileNotFound(fileName));
    const QString fullName = info.absoluteFilePath();
    // shared_from_this needs the application to be owned by a shared_ptr, which start ensures
    // since the constructor is private.
    auto workbook = std::make_shared<Workbook>(shared_from_this(), fullName, openWorkbookReader(fullName));
    m_workbooks.push_back(workbook);
    return workbook;
}

std::shared_ptr<Workbook> SpreadsheetApplication::addWorkbook()
{
    if (!m_running)
        throw Exception(ExcelMessages::applicationQuit());
    // The pre-increment numbers new workbooks from 1.
    auto workbook = std::make_shared<Workbook>(shared_from_this(), ExcelMessages::newWorkbookName(++m_newWorkbookNumber),
                                               nullptr);
    m_workbooks.push_back(workbook);
    return workbook;
}

std::shared_ptr<Workbook> SpreadsheetApplication::workbook(int position) const
{
    if (position < 1 || position > int(m_workbooks.size()))
        return nullptr;
    return m_workbooks[size_t(position - 1)];
}

void SpreadsheetApplication::detach(const Workbook *workbook)
{
    auto it = std::find_if(m_workbooks.begin(), m_workbooks.end(),
                           [workbook](const std::shared_ptr<Workbook> &w) { return w.get() == workbook; });
    if (it != m_workbooks.end())
        m_workbooks.erase(it);
}

void SpreadsheetApplication::quit()
{
    if (!m_running)
        return;
    // self keeps the application alive while its workbooks close and until it leaves the registry,
    // which may hold the last other reference.
    std::shared_ptr<SpreadsheetApplication> self = shared_from_this();
    m_running = false;
    while (!m_workbooks.empty()) {
        // last holds the workbook through its own close, which erases it from m_workbooks, so the
        // list shrinks each pass.
        std::shared_ptr<Workbook> last = m_workbooks.back();
        last->close(false);
    }
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto &list = r.applications;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

std::shared_ptr<SpreadsheetApplication> applicationOf(const Variant &value)
{
    if (value.kind() != Variant::Kind::Dispatch)
        return nullptr;
    return std::dynamic_pointer_cast<SpreadsheetApplication>(value.asDispatch());
}
