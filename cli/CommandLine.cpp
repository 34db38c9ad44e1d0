#include "CommandLine.h"

#include <algorithm>
#include <vector>

namespace {

QString kindList()
{
    QStringList names;
    for (int i = 0; i < SpecColumnCount; ++i)
        names << specColumnShortName(TSpecColumn(i));
    return names.join(QStringLiteral(", "));
}

// The kinds with what each holds, a line each, as the column menu of the window names them.
QString kindDescriptions()
{
    QString lines;
    for (int i = 0; i < SpecColumnCount; ++i)
        lines += QStringLiteral("  %1%2\n").arg(specColumnShortName(TSpecColumn(i)).leftJustified(11), specColumnDescription(TSpecColumn(i)));
    return lines;
}

TSpecColumn parseKind(const QString &text, const QString &option)
{
    const auto kind = specColumnFromShortName(text);
    if (!kind)
        throw UsageError(QStringLiteral("%1: неизвестный вид данных «%2»; допустимы: %3").arg(option, text, kindList()));
    return *kind;
}

// "KIND=LETTER" of --column and --columns.
std::pair<TSpecColumn, int> parseColumnPair(const QString &text, const QString &option)
{
    const qsizetype sep = text.indexOf(QLatin1Char('='));
    if (sep <= 0)
        throw UsageError(QStringLiteral("%1: ожидается KIND=LETTER, задано «%2»").arg(option, text));
    const TSpecColumn kind = parseKind(text.left(sep), option);
    const QString letter = text.mid(sep + 1);
    const int number = letter.size() == 1 ? columnNumberOfLetter(letter) : 0;
    if (number == 0)
        throw UsageError(QStringLiteral("%1: столбец задаётся одной латинской буквой от A до Z, задано «%2»").arg(option, letter));
    return {kind, number};
}

// A whole number not below least, for option.
long long parseNumber(const QString &text, const QString &option, long long least, const QString &meaning)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1: «%2» - не целое число").arg(option, text));
    if (n < least)
        throw UsageError(QStringLiteral("%1: %2 - целое число от %3, задано «%4»").arg(option, meaning).arg(least).arg(text));
    return n;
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
    if (text != QLatin1String(",") && text != QLatin1String("."))
        throw UsageError(QStringLiteral("--decimal-separator: допустимы «,» и «.», задано «%1»").arg(text));
    return text[0];
}

QString commonOptionsHelp()
{
    return QStringLiteral(
        "  --quiet                    сообщать только об ошибках\n"
        "  --verbose                  сообщать о каждом шаге\n"
        "  --json                     вывести результат (у команд, записывающих файлы, - итог)\n"
        "                             в stdout одним объектом JSON\n");
}

void checkJsonLeavesStandardOutput(const CommonOptions &common, const QString &option, const QString &output)
{
    if (common.json && output == QLatin1String("-"))
        throw UsageError(QStringLiteral("%1 не может быть «-» при --json: в стандартный вывод пишется объект JSON").arg(option));
}

namespace {

// The number of single-character edits (insertions, deletions, replacements, swaps of neighbours) that
// turn a into b.
int editDistance(const QString &a, const QString &b)
{
    const std::size_t columns = std::size_t(b.size()) + 1;
    std::vector<int> d((std::size_t(a.size()) + 1) * columns);
    const auto at = [&](qsizetype i, qsizetype j) -> int & { return d[std::size_t(i) * columns + std::size_t(j)]; };
    for (qsizetype i = 0; i <= a.size(); ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

} // namespace

QString unknownOptionMessage(const QString &option, const QStringList &known)
{
    QString nearest;
    // Close enough to be a slip of the finger: one edit in a short name, one in five in a long one.
    int best = std::max<int>(1, int(option.size()) / 5) + 1;
    for (const QString &name : known) {
        const int distance = editDistance(option, name);
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    QString message = QStringLiteral("неизвестный параметр «%1»").arg(option);
    if (!nearest.isEmpty())
        message += QStringLiteral("; возможно, имелся в виду «%1»").arg(nearest);
    return message;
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
        "  %1 suggest WORKBOOK --sheet NAME [--data-type rates|machines|materials]\n"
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
        "  preview  показать, чем станет каждая строка листа при выгрузке, и значения её столбцов\n"
        "  suggest  предложить столбцы видов данных и первую строку данных по заголовкам листа\n"
        "  pricebase info     показать состав файла нормативной базы (прайс-лист, индексы, данные)\n"
        "  pricebase rewrite  прочитать файл нормативной базы и записать его заново\n"
        "  pricebase to-price-list    перевести данные о ресурсах в прайс-лист для одной зоны\n"
        "  pricebase from-price-list  разделить прайс-лист на данные о рабочих, машинах и материалах\n"
        "  estimate from-pricebase  построить смету из документа данных нормативной базы\n"
        "  estimate to-pricebase    перенести позиции сметы в документы данных нормативной базы\n"
        "\n"
        "Общие параметры каждой команды:\n"
        "%2"
        "Вместо файла для чтения можно задать «-» (стандартный ввод), вместо файла для записи (--out,\n"
        "--report) - «-» (стандартный вывод).\n"
        "\n"
        "Справка по команде: %1 КОМАНДА --help; версия программы: %1 --version\n"
        "Коды завершения: 0 - успех; 1 - ошибка с файлом или его содержанием; 2 - неверный вызов\n"
        "(неизвестный параметр, нет значения, значение вне допустимых).\n").arg(programName, commonOptionsHelp());
}

QString sheetsHelp()
{
    return QStringLiteral(
        "Использование: %1 sheets WORKBOOK [--quiet|--verbose] [--json]\n"
        "\n"
        "Выводит имена рабочих листов книги WORKBOOK по одному в строке, в порядке книги.\n"
        "\n"
        "%2").arg(programName, commonOptionsHelp());
}

// The options of export and preview that choose the rows and columns, with their help.
QString mappingOptionsHelp()
{
    return QStringLiteral(
        "  --settings INI             начальные значения из файла Setting.ini\n"
        "  --first-row N              номер первой строки данных, от 1\n"
        "  --last-row N               номер последней строки данных (0 - до конца листа)\n"
        "  --skip-totals              пропускать итоги и подписи: позиции без шифра, единицы\n"
        "                             и количества, текст которых начинается с «Итого», «Всего»,\n"
        "                             «Итог», «Составил», «Проверил», «Сдал» или «Принял»\n"
        "  --price-level current|2001|1984\n"
        "                             уровень цен позиций\n"
        "  --data-type rates|machines|materials\n"
        "                             тип данных документа\n"
        "  --include-resource         ресурсная часть в расценках\n"
        "  --auto-columns             столбцы и первая строка данных по заголовкам листа (как\n"
        "                             у команды suggest); виды, не найденные в заголовках, не\n"
        "                             выгружаются; --columns, --column, --no-column и --first-row\n"
        "                             главнее\n"
        "  --columns KIND=LETTER,...  выгружать ровно эти виды данных из этих столбцов, прочие\n"
        "                             не выгружать\n"
        "  --column KIND=LETTER       столбец (A-Z) вида данных KIND; вид отмечается\n"
        "  --no-column KIND           не выгружать вид данных KIND\n"
        "  --decimal-separator , | .  десятичный разделитель в записываемых числах\n"
        "                             (по умолчанию - разделитель текущей локали)\n");
}

// The list of kinds and a line on each.
QString kindsHelp()
{
    return QStringLiteral("KIND: %1.\n%2").arg(kindList(), kindDescriptions());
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
        "  --sheet NAME               имя листа (обязательно); имя, отличающееся только регистром\n"
        "                             букв или пробелами по краям, тоже подходит\n"
        "  --out FILE                 файл XML (обязательно; «-» - стандартный вывод)\n"
        "%2"
        "  --report CSV               записать таблицу CSV: строка листа, чем она стала,\n"
        "                             раздел, номер позиции, причина пропуска, номер, шифр,\n"
        "                             наименование, единица и количество строки («-» -\n"
        "                             стандартный вывод, если --out не «-»)\n"
        "  --report-format csv|csv-comma\n"
        "                             csv (по умолчанию): поля через «;», с меткой порядка байтов\n"
        "                             UTF-8, как открывает таблица с русскими настройками;\n"
        "                             csv-comma: поля через «,», без метки\n"
        "%3"
        "  --help                     эта справка\n"
        "\n"
        "%4"
        "Виды данных, недоступные для выбранного типа данных, не выгружаются, как и в окне программы.\n"
        "Перед выгрузкой в stderr выводятся предупреждения о том, что выглядит ошибкой в настройках\n"
        "или на листе (выгрузка всё равно выполняется); в конце - итог: файл и число разделов,\n"
        "заголовков, позиций, ресурсных строк и пропущенных строк.\n")
        .arg(programName, mappingOptionsHelp(), commonOptionsHelp(), kindsHelp());
}

QString previewHelp()
{
    return QStringLiteral(
        "Использование: %1 preview WORKBOOK --sheet NAME [параметры] [--rows N]\n"
        "\n"
        "Выводит таблицу CSV для первых N строк листа (по умолчанию 50): строка листа, чем она станет\n"
        "при выгрузке (раздел, заголовок, позиция, ресурсная строка или пропуск), раздел, номер позиции\n"
        "и причина пропуска, затем значения выгружаемых видов данных (номер, шифр, наименование,\n"
        "единица, количество, стоимость или затраты); в заголовке таблицы у каждого - буква столбца,\n"
        "«Количество (E)». Поля через «,». Файл XML не записывается. В stderr выводятся предупреждения,\n"
        "как у команды export.\n"
        "\n"
        "Параметры:\n"
        "  --sheet NAME               имя листа (обязательно)\n"
        "  --rows N                   число строк, от 1\n"
        "%2"
        "%3"
        "  --help                     эта справка\n"
        "\n"
        "%4"
        "С --json выводится объект JSON, строки листа - объектами.\n")
        .arg(programName, mappingOptionsHelp(), commonOptionsHelp(), kindsHelp());
}

QString suggestHelp()
{
    return QStringLiteral(
        "Использование: %1 suggest WORKBOOK --sheet NAME [--data-type rates|machines|materials] [--json]\n"
        "\n"
        "Читает верх листа NAME книги WORKBOOK и по текстам заголовков предлагает столбец каждого\n"
        "вида данных и первую строку данных: выводит первую строку данных, затем по строке на каждый\n"
        "найденный вид - KIND, букву столбца и текст заголовка, по которому он найден. Вид, в котором\n"
        "нет уверенности, не предлагается. Те же столбцы берёт параметр --auto-columns команд export\n"
        "и preview.\n"
        "\n"
        "Параметры:\n"
        "  --sheet NAME               имя листа (обязательно)\n"
        "  --data-type rates|machines|materials\n"
        "                             тип данных документа (по умолчанию rates): предлагаются\n"
        "                             только виды, которые он выгружает\n"
        "%2"
        "  --help                     эта справка\n"
        "\n"
        "%3"
        "С --json выводится объект {\"firstRow\": N, \"columns\": {KIND: буква}, \"matched\": {KIND: текст}};\n"
        "firstRow 0 - заголовок не найден.\n"
        "Коды завершения: 0 - лист прочитан; 1 - книгу или лист не удалось прочитать; 2 - неверный вызов.\n")
        .arg(programName, commonOptionsHelp(), kindsHelp());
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
    struct Verb
    {
        const char *name;
        CliCommand::Kind kind;
        QString (*help)();
    };
    static const Verb verbs[] = {{"sheets", CliCommand::Sheets, sheetsHelp},
                                 {"export", CliCommand::Export, exportHelp},
                                 {"preview", CliCommand::Preview, previewHelp},
                                 {"suggest", CliCommand::Suggest, suggestHelp}};
    const auto found = std::find_if(std::begin(verbs), std::end(verbs), [&](const Verb &v) { return verb == QLatin1String(v.name); });
    if (found == std::end(verbs))
        throw UsageError(QStringLiteral("неизвестная команда «%1»").arg(verb));
    if (asksForHelp(arguments, 1)) {
        command.helpText = found->help();
        return command;
    }
    command.kind = found->kind;
    return withHelpOf(verb, [&] { return parseWorkbookCommand(arguments, verb, command); });
}

namespace {

// The options of export; preview takes the same but those of the output (which it refuses by name
// rather than as unknown), and --rows.
const QStringList &exportOptions()
{
    static const QStringList names{
        QStringLiteral("--sheet"),       QStringLiteral("--out"),          QStringLiteral("--settings"),
        QStringLiteral("--first-row"),   QStringLiteral("--last-row"),     QStringLiteral("--skip-totals"),
        QStringLiteral("--price-level"), QStringLiteral("--data-type"),    QStringLiteral("--include-resource"),
        QStringLiteral("--auto-columns"), QStringLiteral("--columns"),     QStringLiteral("--column"),
        QStringLiteral("--no-column"),   QStringLiteral("--decimal-separator"), QStringLiteral("--report"),
        QStringLiteral("--report-format"), QStringLiteral("--rows")};
    return names;
}

} // namespace

CliCommand parseWorkbookCommand(const QStringList &arguments, const QString &verb, CliCommand command)
{
    const bool previewing = command.kind == CliCommand::Preview;
    const bool exporting = command.kind == CliCommand::Export || previewing;
    const QStringList known = exporting ? exportOptions()
                              : command.kind == CliCommand::Suggest
                                  ? QStringList{QStringLiteral("--sheet"), QStringLiteral("--data-type")}
                                  : QStringList();
    const QStringList positional = parseOptions(arguments, 1, known, command.common, [&](Option &walked) {
        const QString &option = walked.name();
        const auto value = [&] { return walked.value(); };
        if ((previewing
             && (option == QLatin1String("--out") || option == QLatin1String("--report")
                 || option == QLatin1String("--report-format")))
            || (!previewing && option == QLatin1String("--rows")))
            throw UsageError(QStringLiteral("параметр «%1» не относится к команде %2").arg(option, verb));
        if (option == QLatin1String("--sheet")) {
            command.sheet = value();
        } else if (option == QLatin1String("--report")) {
            command.reportFile = value();
            if (command.reportFile.isEmpty())
                throw UsageError(QStringLiteral("--report: пустое имя файла"));
        } else if (option == QLatin1String("--report-format")) {
            command.reportForm = parseChoice(value(), option, {QStringLiteral("csv"), QStringLiteral("csv-comma")}) == 0
                                     ? CsvForm::Semicolon
                                     : CsvForm::Comma;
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
            command.firstRow = parseNumber(value(), option, 1, QStringLiteral("номер первой строки данных"));
        } else if (option == QLatin1String("--last-row")) {
            command.lastRow = parseNumber(value(), option, 0, QStringLiteral("номер последней строки данных"));
        } else if (option == QLatin1String("--skip-totals")) {
            walked.flag(command.skipTotals);
        } else if (option == QLatin1String("--price-level")) {
            command.priceLevelIndex = parseChoice(value(), option,
                                                  {QStringLiteral("current"), QStringLiteral("2001"), QStringLiteral("1984")});
        } else if (option == QLatin1String("--data-type")) {
            command.dataTypeIndex = parseChoice(value(), option,
                                                {QStringLiteral("rates"), QStringLiteral("machines"), QStringLiteral("materials")});
        } else if (option == QLatin1String("--include-resource")) {
            walked.flag(command.includeResource);
        } else if (option == QLatin1String("--auto-columns")) {
            walked.flag(command.autoColumns);
        } else if (option == QLatin1String("--columns")) {
            std::vector<std::pair<TSpecColumn, int>> columns;
            for (const QString &pair : value().split(QLatin1Char(','), Qt::SkipEmptyParts))
                columns.push_back(parseColumnPair(pair.trimmed(), option));
            if (columns.empty())
                throw UsageError(QStringLiteral("--columns: ожидается KIND=LETTER,..."));
            command.exactColumns = std::move(columns);
        } else if (option == QLatin1String("--column")) {
            command.columnChanges.push_back(parseColumnPair(value(), option));
        } else if (option == QLatin1String("--no-column")) {
            command.columnChanges.emplace_back(parseKind(value(), option), 0);
        } else if (option == QLatin1String("--decimal-separator")) {
            command.decimalSeparator = parseDecimalSeparator(value());
        }
    });
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("не задан файл книги"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(positional[1]));
    command.workbook = positional.first();
    if (exporting || command.kind == CliCommand::Suggest) {
        if (command.sheet.isEmpty())
            throw UsageError(QStringLiteral("не задан лист (--sheet)"));
    }
    if (command.kind == CliCommand::Export && command.outputFile.isEmpty())
        throw UsageError(QStringLiteral("не задан файл XML (--out)"));
    if (command.outputFile == QLatin1String("-") && command.reportFile == QLatin1String("-"))
        throw UsageError(QStringLiteral("--out и --report не могут оба быть «-»: в стандартный вывод пишется один файл"));
    checkJsonLeavesStandardOutput(command.common, QStringLiteral("--out"), command.outputFile);
    checkJsonLeavesStandardOutput(command.common, QStringLiteral("--report"), command.reportFile);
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

QStringList parseOptions(const QStringList &arguments, int first, const QStringList &known, CommonOptions &common,
                         const std::function<void(Option &)> &handle)
{
    QStringList positional;
    bool optionsEnded = false;
    bool verbosityGiven = false;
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
        const bool quiet = option.name() == QLatin1String("--quiet");
        if (quiet || option.name() == QLatin1String("--verbose")) {
            bool given = false;
            option.flag(given);
            const Verbosity chosen = quiet ? Verbosity::Quiet : Verbosity::Verbose;
            if (verbosityGiven && common.verbosity != chosen)
                throw UsageError(QStringLiteral("--quiet и --verbose исключают друг друга"));
            common.verbosity = chosen;
            verbosityGiven = true;
            continue;
        }
        if (option.name() == QLatin1String("--json")) {
            option.flag(common.json);
            continue;
        }
        if (!known.contains(option.name()))
            throw UsageError(unknownOptionMessage(
                option.name(), known + QStringList{QStringLiteral("--quiet"), QStringLiteral("--verbose"), QStringLiteral("--json")}));
        handle(option);
    }
    return positional;
}
