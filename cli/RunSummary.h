#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The facts of a run that wrote files, as the summary on stderr tells them (and as a script may ask
// for them in another form): the files written, what they hold, warnings, and what was left out.
struct RunSummary
{
    // One number of the run, for example {"positions", "позиций", 12}.
    struct Count
    {
        QString key;
        QString label;
        long long value = 0;
    };
    // Things of one kind the run did not take, for one reason; items name each of them.
    struct LeftOut
    {
        QString key;
        QString reason;
        QStringList items;
    };

    QStringList filesWritten;
    std::vector<Count> counts;
    QStringList warnings;
    // What the left-out things are, as a phrase before their numbers ("не перенесено позиций").
    QString leftOutLabel;
    std::vector<LeftOut> leftOut;

    void count(const char *key, const QString &label, long long value) { counts.push_back({QLatin1String(key), label, value}); }
    // The value of the count key; 0 when there is none.
    long long countOf(const char *key) const;
};

// The lines the summary is told in, each without its line end: "записан файл «out.xml»: разделов 3,
// позиций 12", a line per warning ("предупреждение: ..."), a line on what was left out and, when
// verbose, a line per left-out item.
QStringList summaryLines(const RunSummary &summary, bool verbose);
