#pragma once

#include "ExportSettings.h"

#include <QUndoCommand>
#include <functional>

// One fill of the column grid and the first data row (from the headers, a template or the set last used
// for the sheet), which undo takes back whole.
class ColumnSetCommand : public QUndoCommand
{
public:
    // show puts the first row, the columns and the check boxes of a settings value into the controls;
    // redo shows after, undo before.
    ColumnSetCommand(const QString &text, const ExportSettings &before, const ExportSettings &after,
                     std::function<void(const ExportSettings &)> show);

    void undo() override;
    void redo() override;

private:
    ExportSettings m_before;
    ExportSettings m_after;
    std::function<void(const ExportSettings &)> m_show;
};
