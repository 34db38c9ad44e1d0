/*
 * Decides which key presses count as typed characters for filtering fields.
 */
#include "TypedKeys.h"

#include <QKeyEvent>

std::optional<QChar> typedCharacter(const QKeyEvent &event)
{
    const QString text = event.text();
    const bool deleteKey = event.key() == Qt::Key_Delete || text == QChar(0x7F);
    // Only a single character with neither Ctrl nor Alt held counts; Shift is allowed, so capitals
    // pass.
    if (text.size() != 1 || deleteKey || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return std::nullopt;
    return text.at(0);
}

bool isControlCharacter(QChar c)
{
    return c == QChar(8) || c == QChar(9) || c == QChar(12) || c == QChar(13);
}
