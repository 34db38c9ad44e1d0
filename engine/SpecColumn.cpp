/*
 * Holds the names of the column kinds and converts between column numbers and letters. One table
 * row per TSpecColumn, in enum order, serves every name lookup by indexing with the ordinal, so
 * only a valid enumerator may be passed. The letter functions handle single letters A to Z, the 1
 * to 26 range of TColumnNumbers.
 */
#include "SpecColumn.h"

namespace {

struct SpecColumnInfo
{
    const char *shortName;
    const char *caption;
    // The full name, for tooltips and help: the captions of the cost columns are abbreviations, and
    // two of them read "ЗПМ".
    const char *description;
};

// Row i describes ordinal i; adding or reordering a kind means keeping this table in the enum's
// order, since every lookup relies on it.
const SpecColumnInfo specColumnTable[SpecColumnCount] = {
    {"Number", "№ позиции", "Номер позиции в смете"},
    {"Code", "Обоснование", "Обоснование: шифр расценки или ресурса"},
    {"Unit", "Единица измерения", "Единица измерения"},
    {"Count", "Количество", "Количество"},
    {"Price", "Стоимость", "Стоимость единицы (машины и механизмы, материалы)"},
    {"Caption", "Наименование", "Наименование"},
    {"Caption1", "Наименование (доп. столбец)", "Наименование, дополнительный столбец: дописывается к наименованию"},
    {"PriceZPM", "ЗПМ", "Заработная плата машинистов в стоимости машины (машины и механизмы)"},
    {"PZ", "ПЗ", "Прямые затраты (расценки)"},
    {"OZP", "ОЗП", "Основная заработная плата рабочих (расценки)"},
    {"EM", "ЕМ", "Эксплуатация машин и механизмов (расценки)"},
    {"ZPM", "ЗПМ", "Заработная плата машинистов в эксплуатации машин (расценки)"},
    {"MAT", "МАТ", "Стоимость материалов (расценки)"},
    {"TZ", "ТЗ", "Затраты труда рабочих, чел.-ч (расценки)"},
    {"TZM", "ТЗМ", "Затраты труда машинистов, чел.-ч (расценки)"},
    {"ResCount", "Расход ресурса", "Расход ресурса в ресурсной строке (ресурсная часть в расценках)"},
    {"Comment", "Примечание", "Примечание"},
};

} // namespace

QString specColumnName(TSpecColumn column)
{
    // E.g. scCount gives "sc" + "Count" = "scCount".
    return QStringLiteral("sc") + specColumnShortName(column);
}

QString specColumnShortName(TSpecColumn column)
{
    // Short names are ASCII, read as Latin-1; captions and descriptions hold Cyrillic and are read
    // as UTF-8.
    return QString::fromLatin1(specColumnTable[column].shortName);
}

QString specColumnCaption(TSpecColumn column)
{
    return QString::fromUtf8(specColumnTable[column].caption);
}

QString specColumnDescription(TSpecColumn column)
{
    return QString::fromUtf8(specColumnTable[column].description);
}

std::optional<TSpecColumn> specColumnFromShortName(const QString &name)
{
    // A linear search, so "count" and "COUNT" both give scCount.
    for (int i = 0; i < SpecColumnCount; ++i) {
        if (name.compare(QLatin1String(specColumnTable[i].shortName), Qt::CaseInsensitive) == 0)
            return TSpecColumn(i);
    }
    return std::nullopt;
}

QString columnLetter(int number)
{
    if (number < 1 || number > 26)
        return QString();
    // 'A' is code 65, so adding 64 maps 1 to 'A' and 26 to 'Z'.
    return QString(QChar(char16_t(number + 64)));
}

int columnNumberOfLetter(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Only the first character is read: "AB" gives 1, "7" gives 0.
    const char16_t c = text.at(0).unicode();
    if (c >= u'A' && c <= u'Z')
        return c - 64;
    // 'a' is code 97, so subtracting 96 maps 'a' to 1, as for capitals.
    if (c >= u'a' && c <= u'z')
        return c - 96;
    return 0;
}
