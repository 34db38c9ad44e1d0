/*
 * Builds the summary a file-writing run reports: countOf looks a value up by key, and summaryLines
 * turns a RunSummary into lines in a fixed order. The order is the files line with its counts,
 * then one line per warning, then the left-out line and, when verbose, the left-out items.
 */
#include "RunSummary.h"

// Goes through the counts in order and returns the first whose key matches, so a key added twice
// answers with its earlier value.
long long RunSummary::countOf(const char *key) const
{
    for (const Count &c : counts)
        if (c.key == QLatin1String(key))
            return c.value;
    return 0;
}

QStringList summaryLines(const RunSummary &summary, bool verbose)
{
    QStringList files;
    for (const QString &file : summary.filesWritten)
        files << QStringLiteral("«%1»").arg(file);
    // One file gives "записан файл «out.xml»"; two give "записано файлов 2: «a.xml», «b.csv»".
    QString line = files.size() == 1 ? QStringLiteral("записан файл %1").arg(files.first())
                                     : QStringLiteral("записано файлов %1: %2").arg(files.size()).arg(files.join(QStringLiteral(", ")));
    QStringList counts;
    for (const RunSummary::Count &c : summary.counts)
        counts << QStringLiteral("%1 %2").arg(c.label).arg(c.value);
    if (!counts.isEmpty())
        line += QStringLiteral("; ") + counts.join(QStringLiteral(", "));
    QStringList lines{line};
    for (const QString &warning : summary.warnings)
        lines << QStringLiteral("предупреждение: ") + warning;
    long long total = 0;
    QStringList reasons;
    for (const RunSummary::LeftOut &left : summary.leftOut) {
        total += left.items.size();
        reasons << QStringLiteral("%1 - %2").arg(left.reason).arg(left.items.size());
    }
    // With no left-out items at all, neither the left-out line nor the verbose item lines appear,
    // even when leftOut holds reasons with empty lists.
    if (total > 0) {
        lines << QStringLiteral("%1 %2: %3").arg(summary.leftOutLabel).arg(total).arg(reasons.join(QStringLiteral(", ")));
        if (verbose)
            for (const RunSummary::LeftOut &left : summary.leftOut)
                for (const QString &item : left.items)
                    lines << QStringLiteral("  %1: %2").arg(item, left.reason);
    }
    return lines;
}
