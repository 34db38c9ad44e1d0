/*
 * Checks a sheet on Qt's thread pool and delivers the result on the owner's thread through a
 * QFutureWatcher. Each check raises the previous check's cancel flag and takes a new generation
 * number; a watcher that finishes reports only when its generation is still the latest, so results
 * of superseded checks are dropped. stop invalidates every generation and waits for all tasks, and
 * the destructor calls it so no task outlives the object.
 */
#include "ProblemsWatcher.h"

#include "Exception.h"
#include "MappingProposal.h"
#include "SheetHead.h"
#include "SheetSnapshot.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Runs on the worker thread; an Exception becomes the error text, and whatever fields were filled
// before the throw stay in the result.
SheetCheck checkSheet(const SheetSnapshot &sheet, const ExportRequest &request, const ExportSettings &settings,
                      const std::optional<ColumnSet> &remembered, const std::atomic<bool> &cancel)
{
    SheetCheck result;
    try {
        result.problems = findSheetProblems(sheet, request, &cancel);
        if (remembered) {
            // What the user chose for this sheet before goes ahead of any guess from its headers.
            if (columnSetChanges(*remembered, settings))
                result.remembered = remembered;
        } else {
            // The header proposal is computed only when nothing is remembered for the sheet, and
            // offered only when it differs from the settings.
            const MappingProposal proposal = proposeMapping(sheetHeadOf(sheet, proposalRowCount), settings.dataTypeIndex);
            if (proposalDiffers(proposal, settings))
                result.proposal = proposalColumnSet(proposal);
        }
    } catch (const Exception &e) {
        result.error = e.message();
    }
    return result;
}

} // namespace

ProblemsWatcher::ProblemsWatcher(QObject *parent) : QObject(parent)
{
}

ProblemsWatcher::~ProblemsWatcher()
{
    stop();
}

void ProblemsWatcher::check(std::shared_ptr<const SheetSnapshot> sheet, const ExportRequest &request,
                            const ExportSettings &settings, const std::optional<ColumnSet> &remembered)
{
    if (m_cancel)
        m_cancel->store(true);
    // Finished futures are dropped here so the list does not grow with each check.
    m_running.removeIf([](const QFuture<SheetCheck> &f) { return f.isFinished(); });
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const int generation = ++m_generation;
    m_pending = true;
    auto *watcher = new QFutureWatcher<SheetCheck>(this);
    // The lambda runs on this object's thread; the watcher deletes itself in both cases, current
    // or stale.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_pending = false;
        Q_EMIT checked(watcher->result());
    });
    // The captured shared pointers keep the snapshot and this check's cancel flag alive until the
    // task ends, even after m_cancel is replaced.
    const QFuture<SheetCheck> future = QtConcurrent::run([sheet = std::move(sheet), request, settings, remembered, cancel] {
        return checkSheet(*sheet, request, settings, remembered, *cancel);
    });
    m_running << future;
    // The watcher is connected before the future is set so its finished signal cannot be missed.
    watcher->setFuture(future);
}

void ProblemsWatcher::stop()
{
    // Bumping the generation makes every pending watcher return without emitting.
    ++m_generation;
    m_pending = false;
    if (m_cancel)
        m_cancel->store(true);
    for (QFuture<SheetCheck> &future : m_running)
        future.waitForFinished();
    m_running.clear();
}
