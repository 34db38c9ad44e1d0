/*
 * Keeps two settings values and hands one of them to the show callback: redo shows the after
 * value, undo the before value.
 */
#include "ColumnSetCommand.h"

ColumnSetCommand::ColumnSetCommand(const QString &text, const ExportSettings &before, const ExportSettings &after,
                                   std::function<void(const ExportSettings &)> show)
    : QUndoCommand(text), m_before(before), m_after(after), m_show(std::move(show))
{
}

void ColumnSetCommand::undo()
{
    m_show(m_before);
}

void ColumnSetCommand::redo()
{
    m_show(m_after);
}
