/*
 * Parses the arguments of the workbook commands and holds their help texts. parseCommandLine picks
 * the verb, answers --help and --version before anything else, and passes the rest to
 * parseWorkbookCommand. That function walks the options with parseOptions and fills a CliCommand
 * through one handler branch per option. parseOptions handles --quiet and --verbose itself, splits
 * "--name=value", and refuses unknown names with a near-miss suggestion from editDistance. Bad
 * input throws UsageError with a message naming the option and the value given.
 */
#include "CommandLine.h"

#include <algorithm>
#include <vector>

namespace {

// Lists the short names of every TSpecColumn in enum order, for the help and error texts.
QString kindList()
{
    QStringList names;
    for (int i = 0; i < SpecColumnCount; ++i)
        names << specColumnShortName(TSpecColumn(i));
    return names.join(QStringLiteral(", "));
}

TSpecColumn parseKind(const QString &text, const QString &option)
{
    // When no kind matches the name, the error lists every accepted one.
    const auto kind = specColumnFromShortName(text);
    if (!kind)
        throw UsageError(QStringLiteral("%1: неизвестный вид данных «%2»; допустимы: %3").arg(option, text, kindList()));
    return *kind;
}

int parseChoice(const QString &text, const QString &option, const QStringList &choices)
{
    // The text is lowercased before the lookup, so "CSV" matches "csv". The choices must therefore
    // be written in lower case, and callers map the returned index by the order in which they
    // listed them.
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
    // Help is looked for at every position from first on. So "export --sheet --help" gives help,
    // even though --help would otherwise be the sheet's value.
    for (int i = first; i < arguments.size(); ++i)
        if (isHelpOption(arguments[i]))
            return true;
    return false;
}

QChar parseDecimalSeparator(const QString &text)
{
    // Exactly one character, a comma or a point; anything longer, or an empty text, is refused.
    if (text != QLatin1String(",") && text != QLatin1String("."))
        throw UsageError(QStringLiteral("--decimal-separator: допустимы «,» и «.», задано «%1»").arg(text));
    return text[0];
}

QString commonOptionsHelp()
{
    return QStringLiteral(
        "  --quiet                    сообщать только об ошибках\n"
        "  --verbose                  сообщать о каждом шаге\n");
}

namespace {

// The number of single-character edits (insertions, deletions, replacements, swaps of neighbours) that
// turn a into b.
int editDistance(const QString &a, const QString &b)
{
    // A table of (length of a + 1) rows by (length of b + 1) columns, kept flat; at(i, j) is the
    // distance between the first i characters of a and the first j characters of b.
    const std::size_t columns = std::size_t(b.size()) + 1;
    std::vector<int> d((std::size_t(a.size()) + 1) * columns);
    const auto at = [&](qsizetype i, qsizetype j) -> int & { return d[std::size_t(i) * columns + std::size_t(j)]; };
    // Turning a prefix into the empty string takes one deletion per character, and the reverse
    // takes one insertion each.
    for (qsizetype i = 0; i <= a.size(); ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // The cheapest of deleting a[i-1], inserting b[j-1], or keeping or replacing the
            // character.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours count as one edit: "--sheet" against "--shete" is 1, not 2.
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
        // Strict less-than keeps the first of several equally near names, in the order of known.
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

QString mainHelp()
{
    // %1 takes programName and %2 commonOptionsHelp(), in the order of the arguments to arg.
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
        "Использование: %1 sheets WORKBOOK [--quiet|--verbose]\n"
        "\n"
        "Выводит имена рабочих листов книги WORKBOOK по одному в строке, в порядке книги.\n"
        "\n"
        "%2").arg(programName, commonOptionsHelp());
}

QString exportHelp()
{
    // The arguments fill placeholders by number, not by their place in the text: %2 is the kind
    // list and %3 the common options, although %3 appears first.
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
        "  --settings INI             начальные значения из файла Setting.ini\n"
        "  --first-row N              номер первой строки данных, от 1\n"
        "  --price-level current|2001|1984\n"
        "                             уровень цен позиций\n"
        "  --data-type rates|machines|materials\n"
        "                             тип данных документа\n"
        "  --include-resource         ресурсная часть в расценках\n"
        "  --column KIND=LETTER       столбец (A-Z) вида данных KIND; вид отмечается\n"
        "  --no-column KIND           не выгружать вид данных KIND\n"
        "  --decimal-separator , | .  десятичный разделитель в записываемых числах\n"
        "                             (по умолчанию - разделитель текущей локали)\n"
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
        "KIND: %2.\n"
        "Виды данных, недоступные для выбранного типа данных, не выгружаются, как и в окне программы.\n"
        "В конце в stderr выводится итог: файл и число разделов, заголовков, позиций, ресурсных строк\n"
        "и пропущенных строк.\n")
        .arg(programName, kindList(), commonOptionsHelp());
}

QString previewHelp()
{
    return QStringLiteral(
        "Использование: %1 preview WORKBOOK --sheet NAME [параметры] [--rows N]\n"
        "\n"
        "Выводит таблицу CSV для первых N строк листа (по умолчанию 50): строка листа, чем она станет\n"
        "при выгрузке (раздел, заголовок, позиция, ресурсная строка или пропуск), раздел, номер позиции\n"
        "и причина пропуска, затем номер, шифр, наименование, единица и количество строки; поля через\n"
        "«,». Файл XML не записывается. Параметры - как у команды export, кроме --out, --report\n"
        "и --report-format.\n").arg(programName);
}

CliCommand parseCommandLine(const QStringList &arguments)
{
    CliCommand command;
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("не задана команда"));
    // Only the first argument is taken as the verb; help or version there ends parsing without
    // looking at the rest.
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
    // Help after the verb wins over every other argument, so a command line with errors in it
    // still shows that command's help.
    if (asksForHelp(arguments, 1)) {
        command.helpText = previewing ? previewHelp() : exporting ? exportHelp() : sheetsHelp();
        return command;
    }
    // Preview is tested first because it also counts as exporting.
    command.kind = previewing ? CliCommand::Preview : exporting ? CliCommand::Export : CliCommand::Sheets;
    // parseWorkbookCommand works on a copy of command that already carries its kind.
    return withHelpOf(verb, [&] { return parseWorkbookCommand(arguments, verb, command); });
}

namespace {

// The options of export; preview refuses those of the output by name rather than as unknown.
const QStringList &exportOptions()
{
    // --rows belongs only to preview, and the output options only to export. Both sets are listed
    // here so the handler can refuse them by name, with a message that names the command.
    static const QStringList names{
        QStringLiteral("--sheet"),       QStringLiteral("--out"),          QStringLiteral("--settings"),
        QStringLiteral("--first-row"),   QStringLiteral("--price-level"),  QStringLiteral("--data-type"),
        QStringLiteral("--include-resource"), QStringLiteral("--column"),  QStringLiteral("--no-column"),
        QStringLiteral("--decimal-separator"), QStringLiteral("--report"), QStringLiteral("--report-format"),
        QStringLiteral("--rows")};
    return names;
}

} // namespace

CliCommand parseWorkbookCommand(const QStringList &arguments, const QString &verb, CliCommand command)
{
    const bool previewing = command.kind == CliCommand::Preview;
    const bool exporting = command.kind != CliCommand::Sheets;
    // sheets knows no options other than --quiet and --verbose, which parseOptions handles itself.
    const QStringList known = exporting ? exportOptions() : QStringList();
    const QStringList positional = parseOptions(arguments, 1, known, command.verbosity, [&](Option &walked) {
        const QString &option = walked.name();
        // A lambda, so that only the options that take a value consume the next argument, and only
        // when their branch is reached.
        const auto value = [&] { return walked.value(); };
        // Checked before any option is applied, so "preview --out x" fails naming preview instead
        // of setting outputFile.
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
            // Index 0 is csv, the semicolon form; csv-comma is the only other choice.
            command.reportForm = parseChoice(value(), option, {QStringLiteral("csv"), QStringLiteral("csv-comma")}) == 0
                                     ? CsvForm::Semicolon
                                     : CsvForm::Comma;
        } else if (option == QLatin1String("--rows")) {
            const QString text = value();
            bool ok = false;
            // Surrounding spaces are ignored. Text that does not convert to int, such as a number
            // too large, fails the same way as text that is no number.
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
            // Read as long long so that large row numbers are accepted. The two errors tell apart
            // text that is no number from a number below 1.
            const long long n = text.trimmed().toLongLong(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("--first-row: «%1» - не целое число").arg(text));
            if (n < 1)
                throw UsageError(QStringLiteral("--first-row: номер первой строки данных - целое число от 1, задано «%1»").arg(text));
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
            // sep <= 0 covers both a missing "=" and an empty KIND before it.
            if (sep <= 0)
                throw UsageError(QStringLiteral("--column: ожидается KIND=LETTER, задано «%1»").arg(text));
            const TSpecColumn kind = parseKind(text.left(sep), option);
            const QString letter = text.mid(sep + 1);
            // Only a single character is passed on. An empty or longer letter gives 0 and is
            // refused, as is any character for which columnNumberOfLetter returns 0.
            const int number = letter.size() == 1 ? columnNumberOfLetter(letter) : 0;
            if (number == 0)
                throw UsageError(QStringLiteral("--column: столбец задаётся одной латинской буквой от A до Z, задано «%1»").arg(letter));
            // Changes are kept in command-line order with their column number, where 0 means the
            // kind is not exported. A later --column or --no-column for the same kind therefore
            // comes after an earlier one.
            command.columnChanges.emplace_back(kind, number);
        } else if (option == QLatin1String("--no-column")) {
            command.columnChanges.emplace_back(parseKind(value(), option), 0);
        } else if (option == QLatin1String("--decimal-separator")) {
            command.decimalSeparator = parseDecimalSeparator(value());
        }
    });
    // Exactly one positional argument, the workbook, is allowed, whether it stands among the
    // options or after "--".
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("не задан файл книги"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(positional[1]));
    command.workbook = positional.first();
    if (exporting) {
        if (command.sheet.isEmpty())
            throw UsageError(QStringLiteral("не задан лист (--sheet)"));
        // Preview writes no XML, so only export needs --out; both commands need the sheet.
        if (command.outputFile.isEmpty() && !previewing)
            throw UsageError(QStringLiteral("не задан файл XML (--out)"));
    }
    // The standard output is one stream, so at most one of the two files may go to it.
    if (command.outputFile == QLatin1String("-") && command.reportFile == QLatin1String("-"))
        throw UsageError(QStringLiteral("--out и --report не могут оба быть «-»: в стандартный вывод пишется один файл"));
    return command;
}

QString Option::value()
{
    // A value given as "--name=value" is used as it is, even when empty.
    if (m_inlineValue)
        return *m_inlineValue;
    if (m_index + 1 >= m_arguments.size())
        throw UsageError(QStringLiteral("%1: не задано значение").arg(m_name));
    // Otherwise the next argument is the value, whatever it looks like, so "--sheet --out" takes
    // "--out" as the sheet name; the index moves on to that argument.
    return m_arguments[++m_index];
}

void Option::flag(bool &target) const
{
    // A flag given as "--name=..." is refused, even "--include-resource=yes".
    if (m_inlineValue)
        throw UsageError(QStringLiteral("%1 не принимает значения").arg(m_name));
    target = true;
}

QStringList parseOptions(const QStringList &arguments, int first, const QStringList &known, Verbosity &verbosity,
                         const std::function<void(Option &)> &handle)
{
    QStringList positional;
    bool optionsEnded = false;
    bool verbosityGiven = false;
    for (int i = first; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Only arguments starting with "--" are options. So "-" for a standard stream, and
        // anything after "--", count as positional.
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        // An "=" after the first character splits the name from an inline value: "--out=a.xml"
        // gives name --out and value a.xml, and the value may itself contain "=".
        Option option(arguments, i, eq > 0 ? argument.left(eq) : argument,
                      eq > 0 ? std::optional<QString>(argument.mid(eq + 1)) : std::nullopt);
        const bool quiet = option.name() == QLatin1String("--quiet");
        // The verbosity options are taken before the known list is checked, so every command
        // accepts them. Repeating the same one is allowed; mixing the two throws.
        if (quiet || option.name() == QLatin1String("--verbose")) {
            bool given = false;
            option.flag(given);
            const Verbosity chosen = quiet ? Verbosity::Quiet : Verbosity::Verbose;
            if (verbosityGiven && verbosity != chosen)
                throw UsageError(QStringLiteral("--quiet и --verbose исключают друг друга"));
            verbosity = chosen;
            verbosityGiven = true;
            continue;
        }
        if (!known.contains(option.name()))
            throw UsageError(unknownOptionMessage(option.name(), known + QStringList{QStringLiteral("--quiet"), QStringLiteral("--verbose")}));
        // Known options may repeat; the handler decides whether a later one replaces an earlier
        // value or adds to it.
        handle(option);
    }
    return positional;
}
