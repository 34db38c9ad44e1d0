#pragma once

#include <QString>

// The file names of a command: "-" for the standard input where a file is read and for the standard
// output where one is written, and the rule that no output replaces an input.

// The name under which a reader opens the input given: for "-" the standard input, read whole into
// memory on first use (a workbook needs seeking) and named by a descriptor of this process; any other
// name as given. Throws Exception when the standard input cannot be read.
QString inputFileName(const QString &given);
// The name under which the output given is written: for "-" the standard output's descriptor, which
// the whole-file writer writes straight through; any other name as given.
QString outputFileName(const QString &given);
// Whether name is the standard output's.
bool isStandardOutput(const QString &given);
// text with the names that stand for the standard streams shown as "-", as the user gave them.
QString withStreamNamesShown(QString text);
// Throws Exception "<option>: файл «<output>» читается этой же командой и не может быть перезаписан" when
// the output given is one of the inputs given (links followed). Outputs written straight through (a
// device, the standard output) replace nothing and pass.
void checkOutputIsNoInput(const QString &option, const QString &output, const QStringList &inputs);
