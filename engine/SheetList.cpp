/*
 * Hands the file straight to SheetSnapshot::sheetNames.
 */
#include "SheetList.h"

#include "SheetSnapshot.h"

QStringList workbookSheetNames(const QString &fileName)
{
    return SheetSnapshot::sheetNames(fileName);
}
