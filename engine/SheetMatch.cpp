/*
 * Tries an exact name first, then the only name equal ignoring case after both sides are trimmed.
 */
#include "SheetMatch.h"

#include "Exception.h"

SheetMatch matchSheetName(const QString &requested, const QStringList &names, const QString &fileName)
{
    if (names.contains(requested))
        return {requested, false};
    const QString wanted = requested.trimmed();
    QStringList close;
    for (const QString &name : names)
        if (name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            close << name;
    // Two or more close names throw like none, listing every sheet in guillemets, or "нет" when
    // the workbook has none.
    if (close.size() == 1)
        return {close.first(), true};
    QStringList listed;
    for (const QString &name : names)
        listed << QStringLiteral("«%1»").arg(name);
    throw Exception(QStringLiteral("Лист «%1» не найден в книге «%2»; листы книги: %3")
                        .arg(requested, fileName, listed.isEmpty() ? QStringLiteral("нет") : listed.join(QStringLiteral(", "))));
}
