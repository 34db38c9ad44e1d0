#include "CommandLine.h"

namespace {

QString kindList()
{
    QStringList names;
    for (int i = 0; i < SpecColumnCount; ++i)
        names << specColumnShortName(TSpecColumn(i));
    return names.join(QStringLiteral(", "));
}

TSpecColumn parseKind(const QString &text, const QString &option)
{
    const auto kind = specColumnFromShortName(text);
    if (!kind)
        throw UsageError(QStringLiteral("%1: неизвестный вид данных «%2»; допустимы: %3").arg(option, text, kindList()));
    return *kind;
}

int parseChoice(const QString &text, const QString &option, const QStringList &choices)
{
    const int index = int(choices.indexOf(text.toLower()));
    if (index < 0)
        throw UsageError(QStringLiteral("%1: недопустимое значение «%2»; допустимы: %3").arg(option, text, choices.join(QStringLiteral(", "))));
    return index;
}

} // namespace

bool isHelpOption(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

bool asksForHelp(const QStringList &arguments, int first)
{
    for (int i = first; i < arguments.size(); ++i)
        if (isHelpOption(arguments[i]))
            return true;
    return false;
}

QChar parseDecimalSeparator(const QString &text)
{
    if (text.size() != 1 || text[0].isLetterOrNumber() || text[0].isSpace() || text[0] == u'-' || text[0] == u'+')
        throw UsageError(QStringLiteral("--decimal-separator: ожидается один знак, например «,» или «.», задано «%1»").arg(text));
    return text[0];
}

RegionalSettings commandRegional(const std::optional<QChar> &decimalSeparator)
{
    RegionalSettings regional = regionalSettings();
    if (decimalSeparator)
        regional.decimalSeparator = *decimalSeparator;
    return regional;
}

QString mainHelp()
{
    return QStringLiteral(
        "Использование:\n"
        "  %1 sheets WORKBOOK\n"
        "  %1 export WORKBOOK --sheet NAME --out FILE [параметры]\n"
        "  %1 preview WORKBOOK --sheet NAME [параметры] [--rows N]\n"
        "  %1 pricebase info FILE\n"
        "  %1 pricebase rewrite FILE --out OUT [параметры]\n"
        "  %1 pricebase to-price-list FILE --out OUT --zone N [параметры]\n"
        "  %1 pricebase from-price-list FILE --out-dir DIR [параметры]\n"
        "  %1 estimate from-pricebase FILE --out OUT [параметры]\n"
        "  %1 estimate to-pricebase FILE --out-dir DIR --type TYPE\n"
        "\n"
        "Экспорт спецификации из книги Excel (.xls, .xlsx) в файл сметы XML.\n"
        "\n"
        "Команды:\n"
        "  sheets   вывести имена листов книги, по одному в строке\n"
        "  export   выгрузить лист книги в файл XML\n"
        "  preview  показать, чем станет каждая строка листа при выгрузке\n"
        "  pricebase info     показать состав файла нормативной базы (прайс-лист, индексы, данные)\n"
        "  pricebase rewrite  прочитать файл нормативной базы и записать его заново\n"
        "  pricebase to-price-list    перевести данные о ресурсах в прайс-лист для одной зоны\n"
        "  pricebase from-price-list  разделить прайс-лист на данные о рабочих, машинах и материалах\n"
        "  estimate from-pricebase  построить смету из документа данных нормативной базы\n"
        "  estimate to-pricebase    перенести позиции сметы в документы данных нормативной базы\n"
        "\n"
        "Справка по команде: %1 КОМАНДА --help; версия программы: %1 --version\n"
        "Коды завершения: 0 - успех, 1 - ошибка выполнения, 2 - неверный вызов.\n").arg(programName);
}

QString sheetsHelp()
{
    return QStringLiteral(
        "Использование: %1 sheets WORKBOOK\n"
        "\n"
        "Выводит имена рабочих листов книги WORKBOOK по одному в строке, в порядке книги.\n").arg(programName);
}

QString exportHelp()
{
    return QStringLiteral(
        "Использование: %1 export WORKBOOK --sheet NAME --out FILE [параметры]\n"
        "\n"
        "Выгружает лист NAME книги WORKBOOK в файл сметы XML FILE. Начальные значения - как в окне\n"
        "программы без файла Setting.ini (столбцы A-Q по порядку, все отмечены, первая строка 1,\n"
        "расценки, текущие цены), или из файла --settings; затем применяются параметры.\n"
        "\n"
        "Параметры:\n"
        "  --sheet NAME               имя листа (обязательно)\n"
        "  --out FILE                 файл XML (обязательно)\n"
        "  --settings INI             начальные значения из файла Setting.ini\n"
        "  --first-row N              номер первой строки данных\n"
        "  --price-level current|2001|1984\n"
        "                             уровень цен позиций\n"
        "  --data-type rates|machines|materials\n"
        "                             тип данных документа\n"
        "  --include-resource         ресурсная часть в расценках\n"
        "  --column KIND=LETTER       столбец (A-Z) вида данных KIND; вид отмечается\n"
        "  --no-column KIND           не выгружать вид данных KIND\n"
        "  --decimal-separator SEP    десятичный разделитель в записываемых числах\n"
        "                             (по умолчанию - разделитель текущей локали)\n"
        "  --report CSV               записать таблицу CSV: строка листа, чем она стала,\n"
        "                             раздел, номер позиции, причина пропуска\n"
        "  --help                     эта справка\n"
        "\n"
        "KIND: %2.\n"
        "Виды данных, недоступные для выбранного типа данных, не выгружаются, как и в окне программы.\n")
        .arg(programName, kindList());
}

QString previewHelp()
{
    return QStringLiteral(
        "Использование: %1 preview WORKBOOK --sheet NAME [параметры] [--rows N]\n"
        "\n"
        "Выводит таблицу CSV для первых N строк листа (по умолчанию 50): строка листа, чем она станет\n"
        "при выгрузке (раздел, заголовок, позиция, ресурсная строка или пропуск), раздел, номер позиции\n"
        "и причина пропуска. Файл XML не записывается. Параметры - как у команды export, кроме --out\n"
        "и --report.\n").arg(programName);
}

CliCommand parseCommandLine(const QStringList &arguments)
{
    CliCommand command;
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("не задана команда"));
    const QString &verb = arguments.first();
    if (isHelpOption(verb)) {
        command.helpText = mainHelp();
        return command;
    }
    if (verb == QLatin1String("--version")) {
        command.helpText = QStringLiteral("%1 %2\n").arg(programName, QStringLiteral(SPECEXPORT_VERSION));
        return command;
    }
    if (verb != QLatin1String("sheets") && verb != QLatin1String("export") && verb != QLatin1String("preview"))
        throw UsageError(QStringLiteral("неизвестная команда «%1»").arg(verb));
    const bool previewing = verb == QLatin1String("preview");
    // preview takes the options of export: it shows what the same export would make of the rows.
    const bool exporting = verb == QLatin1String("export") || previewing;
    if (asksForHelp(arguments, 1)) {
        command.helpText = previewing ? previewHelp() : exporting ? exportHelp() : sheetsHelp();
        return command;
    }
    command.kind = previewing ? CliCommand::Preview : exporting ? CliCommand::Export : CliCommand::Sheets;

    const QStringList positional = parseOptions(arguments, 1, [&](Option &walked) {
        if (!exporting)
            throw UsageError(QStringLiteral("неизвестный параметр «%1»").arg(walked.argument()));
        const QString &option = walked.name();
        const auto value = [&] { return walked.value(); };
        if ((previewing && (option == QLatin1String("--out") || option == QLatin1String("--report")))
            || (!previewing && option == QLatin1String("--rows")))
            throw UsageError(QStringLiteral("параметр «%1» не относится к команде %2").arg(option, verb));
        if (option == QLatin1String("--sheet")) {
            command.sheet = value();
        } else if (option == QLatin1String("--report")) {
            command.reportFile = value();
            if (command.reportFile.isEmpty())
                throw UsageError(QStringLiteral("--report: пустое имя файла"));
        } else if (option == QLatin1String("--rows")) {
            const QString text = value();
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (!ok || n < 1)
                throw UsageError(QStringLiteral("--rows: ожидается целое число не меньше 1, задано «%1»").arg(text));
            command.previewRows = n;
        } else if (option == QLatin1String("--out")) {
            command.outputFile = value();
            if (command.outputFile.isEmpty())
                throw UsageError(QStringLiteral("--out: пустое имя файла"));
        } else if (option == QLatin1String("--settings")) {
            command.settingsFile = value();
        } else if (option == QLatin1String("--first-row")) {
            const QString text = value();
            bool ok = false;
            const long long n = text.trimmed().toLongLong(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("--first-row: «%1» - не целое число").arg(text));
            command.firstRow = n;
        } else if (option == QLatin1String("--price-level")) {
            command.priceLevelIndex = parseChoice(value(), option,
                                                  {QStringLiteral("current"), QStringLiteral("2001"), QStringLiteral("1984")});
        } else if (option == QLatin1String("--data-type")) {
            command.dataTypeIndex = parseChoice(value(), option,
                                                {QStringLiteral("rates"), QStringLiteral("machines"), QStringLiteral("materials")});
        } else if (option == QLatin1String("--include-resource")) {
            walked.flag(command.includeResource);
        } else if (option == QLatin1String("--column")) {
            const QString text = value();
            const qsizetype sep = text.indexOf(QLatin1Char('='));
            if (sep <= 0)
                throw UsageError(QStringLiteral("--column: ожидается KIND=LETTER, задано «%1»").arg(text));
            const TSpecColumn kind = parseKind(text.left(sep), option);
            const QString letter = text.mid(sep + 1);
            const int number = letter.size() == 1 ? columnNumberOfLetter(letter) : 0;
            if (number == 0)
                throw UsageError(QStringLiteral("--column: столбец задаётся одной латинской буквой от A до Z, задано «%1»").arg(letter));
            command.columnChanges.emplace_back(kind, number);
        } else if (option == QLatin1String("--no-column")) {
            command.columnChanges.emplace_back(parseKind(value(), option), 0);
        } else if (option == QLatin1String("--decimal-separator")) {
            command.decimalSeparator = parseDecimalSeparator(value());
        } else {
            throw UsageError(QStringLiteral("неизвестный параметр «%1»").arg(option));
        }
    });
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("не задан файл книги"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(positional[1]));
    command.workbook = positional.first();
    if (exporting) {
        if (command.sheet.isEmpty())
            throw UsageError(QStringLiteral("не задан лист (--sheet)"));
        if (command.outputFile.isEmpty() && !previewing)
            throw UsageError(QStringLiteral("не задан файл XML (--out)"));
    }
    return command;
}

QString Option::value()
{
    if (m_inlineValue)
        return *m_inlineValue;
    if (m_index + 1 >= m_arguments.size())
        throw UsageError(QStringLiteral("%1: не задано значение").arg(m_name));
    return m_arguments[++m_index];
}

void Option::flag(bool &target) const
{
    if (m_inlineValue)
        throw UsageError(QStringLiteral("%1 не принимает значения").arg(m_name));
    target = true;
}

QStringList parseOptions(const QStringList &arguments, int first, const std::function<void(Option &)> &handle)
{
    QStringList positional;
    bool optionsEnded = false;
    for (int i = first; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        Option option(arguments, i, eq > 0 ? argument.left(eq) : argument,
                       eq > 0 ? std::optional<QString>(argument.mid(eq + 1)) : std::nullopt);
        handle(option);
    }
    return positional;
}
