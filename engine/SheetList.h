#pragma once

#include <QString>
#include <QStringList>

// The worksheet names of a workbook in workbook order. The workbook is opened for the listing and
// closed again unless it was already open. Throws Exception naming the file when it is missing or
// cannot be read as a workbook.
QStringList workbookSheetNames(const QString &fileName);
