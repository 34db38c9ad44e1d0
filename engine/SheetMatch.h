#pragma once

#include <QString>
#include <QStringList>

// The sheet of a workbook that a name typed by a user asks for.
struct SheetMatch
{
    // The sheet's own name.
    QString name;
    // The name typed differs from it in case or surrounding spaces.
    bool approximate = false;
};

// The sheet among names (the workbook's, in order) that requested names: the same name, else the only one
// that differs from it just in letter case or surrounding spaces. Throws Exception naming the sheet,
// the workbook fileName and its sheets when there is none (or several such).
SheetMatch matchSheetName(const QString &requested, const QStringList &names, const QString &fileName);
