#include "SpecColumn.h"

namespace {

struct SpecColumnInfo
{
    const char *shortName;
    const char *caption;
};

const SpecColumnInfo specColumnTable[SpecColumnCount] = {
    {"Number", "№ позиции"},
    {"Code", "Обоснование"},
    {"Unit", "Единица измерения"},
    {"Count", "Количество"},
    {"Price", "Стоимость"},
    {"Caption", "Наименование"},
    {"Caption1", "Наименование (доп. столбец)"},
    {"PriceZPM", "ЗПМ"},
    {"PZ", "ПЗ"},
    {"OZP", "ОЗП"},
    {"EM", "ЕМ"},
    {"ZPM", "ЗПМ"},
    {"MAT", "МАТ"},
    {"TZ", "ТЗ"},
    {"TZM", "ТЗМ"},
    {"ResCount", "Расход ресурса"},
    {"Comment", "Примечание"},
};

} // namespace

QString specColumnName(TSpecColumn column)
{
    return QStringLiteral("sc") + specColumnShortName(column);
}

QString specColumnShortName(TSpecColumn column)
{
    return QString::fromLatin1(specColumnTable[column].shortName);
}

QString specColumnCaption(TSpecColumn column)
{
    return QString::fromUtf8(specColumnTable[column].caption);
}

std::optional<TSpecColumn> specColumnFromShortName(const QString &name)
{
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
    return QString(QChar(char16_t(number + 64)));
}

int columnNumberOfLetter(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c >= u'A' && c <= u'Z')
        return c - 64;
    if (c >= u'a' && c <= u'z')
        return c - 96;
    return 0;
}
