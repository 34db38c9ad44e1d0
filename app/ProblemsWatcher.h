#pragma once

#include "ColumnSets.h"
#include "ExportRequest.h"
#include "SheetProblems.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

class SheetSnapshot;

// What a check of the chosen sheet under the window's settings found.
struct SheetCheck
{
    // The problems of the sheet under the settings.
    std::vector<SheetProblem> problems;
    // The column set last used for the sheet, when applying it would change the settings.
    std::optional<ColumnSet> remembered;
    // The proposal of the sheet's headers, when it is confident and would change the settings; looked
    // for only when no set is remembered for the sheet.
    std::optional<ColumnSet> proposal;
    // Why the sheet could not be read; empty when it was.
    QString error;
};

// Checks the sheet the preview shows on a worker thread after each change of the settings: the problems
// list, and the column sets worth offering. A newer check cancels the one under way, whose result is
// dropped.
class ProblemsWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ProblemsWatcher(QObject *parent = nullptr);
    ~ProblemsWatcher() override;

    // Starts a check of sheet under request and settings; remembered is the set last used for it, if any.
    void check(std::shared_ptr<const SheetSnapshot> sheet, const ExportRequest &request, const ExportSettings &settings,
               const std::optional<ColumnSet> &remembered);
    // Cancels the checks under way, drops their results and waits for them to end.
    void stop();
    // A check has been started and its result is not yet told.
    bool isChecking() const { return m_pending; }

Q_SIGNALS:
    // The result of the latest check.
    void checked(const SheetCheck &result);

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QList<QFuture<SheetCheck>> m_running;
    int m_generation = 0;
    bool m_pending = false;
};
