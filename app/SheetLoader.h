#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

class SheetCache;
class SheetSnapshot;

// Reads the sheet the window shows on a worker thread, through the window's sheet cache, so that the
// window answers while a large sheet is read. Only the latest choice counts: a newer load cancels the
// read before it, whose sheet is never delivered. The reads run one after another on one thread.
class SheetLoader : public QObject
{
    Q_OBJECT
public:
    // sheets must outlive the loader.
    explicit SheetLoader(SheetCache &sheets, QObject *parent = nullptr);
    // Cancels the read under way and waits for the worker to let go of the cache.
    ~SheetLoader() override;

    // The cache the sheets are read into, which a run takes its sheet from.
    SheetCache &cache() const { return m_sheets; }
    // Starts reading sheetName of workbookFileName; the result comes as loaded or failed.
    void load(const QString &workbookFileName, const QString &sheetName);
    // Cancels the read under way, if any: neither loaded nor failed comes for it.
    void cancel();
    // Cancels the read under way and lets the cache's sheet go on the worker, where freeing a large
    // sheet does not hold up the window.
    void releaseSheets();
    // Whether a load has neither delivered its result nor been cancelled.
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    void loaded(std::shared_ptr<const SheetSnapshot> sheet);
    // The message of the exception the read ended with.
    void failed(const QString &message);
    // The load under way ended: after loaded or failed, or when it was cancelled.
    void idle();

private:
    struct Result
    {
        std::shared_ptr<const SheetSnapshot> sheet;
        QString error;
    };
    void deliver(unsigned long long load, const Result &result);

    SheetCache &m_sheets;
    QThreadPool m_worker;
    // The flag of the read under way; a newer load sets it.
    std::shared_ptr<std::atomic<bool>> m_cancel;
    // The number of the latest load; a result of another one is dropped.
    unsigned long long m_load = 0;
    bool m_loading = false;
};
