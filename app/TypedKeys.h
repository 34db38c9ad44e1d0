#pragma once

#include <QChar>
#include <optional>

class QKeyEvent;

// What the fields that take only letters or only digits make of a key press.

// The one character the key press types, or nothing when it edits or commands instead: the Delete key
// (it arrives with U+007F on Linux), combinations with Ctrl or Alt, keys that type no or several characters.
std::optional<QChar> typedCharacter(const QKeyEvent &event);
// Backspace, tab, form feed and carriage return: let through by every field that filters what is typed.
bool isControlCharacter(QChar c);
