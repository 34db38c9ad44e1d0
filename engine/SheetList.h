#pragma once

#include <QString>
#include <QStringList>

// The worksheet names of a workbook in workbook order; no sheet is read. Throws Exception naming the
// file when it is missing or cannot be read as a workbook.
QStringList workbookSheetNames(const QString &fileName);
