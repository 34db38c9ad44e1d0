#include "SheetLoader.h"

#include "Exception.h"
#include "SheetCache.h"

#include <QtConcurrent/QtConcurrentRun>

SheetLoader::SheetLoader(SheetCache &sheets, QObject *parent) : QObject(parent), m_sheets(sheets)
{
    // One thread: a cancelled read ends at its next row, and two large sheets are never held half-read.
    m_worker.setMaxThreadCount(1);
}

SheetLoader::~SheetLoader()
{
    cancel();
    m_worker.waitForDone();
}

void SheetLoader::cancel()
{
    ++m_load;
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    if (m_loading) {
        m_loading = false;
        Q_EMIT idle();
    }
}

void SheetLoader::releaseSheets()
{
    cancel();
    m_worker.start([this] { m_sheets.clear(); });
}

void SheetLoader::load(const QString &workbookFileName, const QString &sheetName)
{
    cancel();
    const unsigned long long load = m_load;
    m_loading = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto read = [this, cancel = m_cancel, workbookFileName, sheetName] {
        Result result;
        try {
            result.sheet = m_sheets.sheet(workbookFileName, sheetName, cancel.get());
        } catch (const Exception &e) {
            result.error = e.message();
        } catch (const std::exception &e) {
            result.error = QStringLiteral("Лист «%1» книги «%2» не прочитан: %3").arg(sheetName, workbookFileName, QString::fromLocal8Bit(e.what()));
        }
        // A sheet nobody will show is let go here rather than in the window.
        if (cancel->load())
            result.sheet.reset();
        return result;
    };
    QtConcurrent::run(&m_worker, std::move(read)).then(this, [this, load](const Result &result) { deliver(load, result); });
}

void SheetLoader::deliver(unsigned long long load, const Result &result)
{
    if (load != m_load)
        return;
    m_loading = false;
    m_cancel.reset();
    if (!result.error.isEmpty())
        Q_EMIT failed(result.error);
    else if (result.sheet)
        Q_EMIT loaded(result.sheet);
    if (!m_loading) // not when a slot above started another load
        Q_EMIT idle();
}
