#pragma once

#include <QString>

class QFileDevice;

// The system's reasons for a failed file operation, as the user reads them: errno values and the texts
// that Qt's file classes take from the system, in Russian.

// The reason for errno value errorNumber; a value without a text of ours gives the system's own text.
QString systemErrorText(int errorNumber);
// The reason a file device gives for its last failure, in Russian where the text is known (the
// system's texts, and Qt's own for a folder opened as a file).
QString fileErrorText(const QFileDevice &file);
// The Russian text of a reason the system gave in its own words (strerror); other texts are kept.
QString translatedSystemText(const QString &text);
