/*
 * Parses the arguments of the two "estimate" commands, from-pricebase and to-pricebase, into an
 * EstimateCommand, and builds their help texts. parseEstimateCommandLine picks the verb and
 * answers help requests first, then parseOptionsOf reads the options through parseOptions and
 * checks what is required. Errors are UsageError carrying the command whose help they point to.
 * uniqueSafeFileNames turns document names into distinct file names for one folder.
 */
#include "EstimateCommandLine.h"

#include "CommandLine.h"
#include "TextHash.h"

#include <unordered_set>

namespace {

// The --type names, in the order of the base-data types.
const QStringList &typeNames()
{
    // --type casts the index of a name here to TQv_XMLBaseDocumentType, so the list has to stay in
    // the enum's order: "Machines" is type 0, "Cargo" type 6.
    static const QStringList names{QStringLiteral("Machines"), QStringLiteral("Materials"), QStringLiteral("ERs"),
                                   QStringLiteral("Rows"),     QStringLiteral("ESNs"),      QStringLiteral("WorkerScale"),
                                   QStringLiteral("Cargo")};
    return names;
}

QString fromPriceBaseHelp()
{
    return QStringLiteral(
        "Использование: %1 estimate from-pricebase FILE --out OUT [--base-price-level] [--zone N]\n"
        "                   [--work-kinds GUIDE]\n"
        "\n"
        "Строит смету из документа данных нормативной базы FILE: каждый элемент раздела становится\n"
        "позицией сметы с ценами и ресурсами, и записывает её в файл сметы XML OUT (целиком или никак).\n"
        "FILE «-» - стандартный ввод, OUT «-» - стандартный вывод. В конце в stderr выводится итог:\n"
        "файл и число разделов и позиций.\n"
        "\n"
        "  --base-price-level   цены базисного уровня (по умолчанию - текущего)\n"
        "  --zone N             номер ценовой зоны, с 0 (по умолчанию 0)\n"
        "  --work-kinds GUIDE   справочник видов работ (XML); в смете включаются используемые виды работ\n"
        "%2").arg(programName, commonOptionsHelp());
}

QString toPriceBaseHelp()
{
    return QStringLiteral(
        "Использование: %1 estimate to-pricebase FILE --out-dir DIR --type TYPE\n"
        "\n"
        "Переносит позиции сметы FILE в документы данных нормативной базы, по одному на сборник (первую\n"
        "часть шифра), и записывает каждый в DIR/ИМЯ.xml, ИМЯ - вид и номер сборника (знаки, кроме\n"
        "букв, цифр, «-» и «_», заменяются на «_»; повтор имени получает «-2», «-3»...). Записываются\n"
        "все файлы или ни одного. Выводит записанные файлы, по одному в строке. Папка DIR создаётся,\n"
        "если её нет. Позиции без шифра и с шифром из менее чем трёх частей не переносятся: итог в stderr\n"
        "говорит, сколько их (с --verbose - какие); смета без переносимых позиций - ошибка (код 1).\n"
        "\n"
        "%3"
        "\n"
        "TYPE: %2.\n").arg(programName, typeNames().join(QLatin1Char('|')), commonOptionsHelp());
}


// Parses the options and the file of the command whose kind is set.
EstimateCommand parseOptionsOf(const QStringList &arguments, EstimateCommand command)
{
    const bool fromPriceBase = command.kind == EstimateCommand::FromPriceBase;
    // Only the options of the chosen verb are known; one that belongs to the other verb, such as
    // --out-dir for from-pricebase, is refused like any unknown option.
    const QStringList known = fromPriceBase
                                  ? QStringList{QStringLiteral("--out"), QStringLiteral("--base-price-level"), QStringLiteral("--zone"),
                                                QStringLiteral("--work-kinds")}
                                  : QStringList{QStringLiteral("--out-dir"), QStringLiteral("--type")};
    bool typeGiven = false;
    const QStringList positional = parseOptions(arguments, 1, known, command.verbosity, [&](Option &option) {
        const QString &name = option.name();
        // Used for the file and folder options, where an empty value such as "--out=" is refused;
        // --zone and --type check their values themselves.
        const auto nonEmptyValue = [&] {
            const QString text = option.value();
            if (text.isEmpty())
                throw UsageError(QStringLiteral("%1: пустое значение").arg(name));
            return text;
        };
        if (name == QLatin1String("--out")) {
            command.outputFile = nonEmptyValue();
        } else if (name == QLatin1String("--base-price-level")) {
            option.flag(command.basePriceLevel);
        } else if (name == QLatin1String("--zone")) {
            const QString text = option.value();
            bool ok = false;
            // toInt fails on text that is not a whole number, and the check after it refuses
            // negatives, so "--zone=x" and "--zone=-1" are both refused; the upper bound depends
            // on the file and is checked when the command runs.
            command.zone = text.toInt(&ok);
            if (!ok || command.zone < 0)
                throw UsageError(QStringLiteral("--zone: ожидается номер зоны от 0, задано «%1»").arg(text));
        } else if (name == QLatin1String("--work-kinds")) {
            command.workKinds = nonEmptyValue();
        } else if (name == QLatin1String("--out-dir")) {
            command.outputDir = nonEmptyValue();
        } else if (name == QLatin1String("--type")) {
            const QString text = option.value();
            // Matching is exact and case-sensitive: "ERs" is found, "ers" is not.
            const int index = int(typeNames().indexOf(text));
            if (index < 0)
                throw UsageError(QStringLiteral("--type: неизвестный тип «%1»; допустимы: %2")
                                     .arg(text, typeNames().join(QStringLiteral(", "))));
            command.baseDataType = TQv_XMLBaseDocumentType(index);
            // typeGiven records that --type came at all, because baseDataType already holds a
            // default (bdtERs) that must not pass for a choice; a repeated option keeps its last
            // value.
            typeGiven = true;
        }
    });
    // Exactly one positional argument, the file, is accepted; "-" counts as one.
    if (positional.isEmpty())
        throw UsageError(fromPriceBase ? QStringLiteral("не задан файл нормативной базы") : QStringLiteral("не задан файл сметы"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(positional[1]));
    command.file = positional.first();
    // The required options are checked only after all arguments are read, so they may stand
    // anywhere on the line.
    if (fromPriceBase && command.outputFile.isEmpty())
        throw UsageError(QStringLiteral("не задан файл сметы для записи (--out)"));
    if (!fromPriceBase && command.outputDir.isEmpty())
        throw UsageError(QStringLiteral("не задана папка для записи (--out-dir)"));
    if (!fromPriceBase && !typeGiven)
        throw UsageError(QStringLiteral("не задан тип документов (--type)"));
    return command;
}

} // namespace

QString estimateHelp()
{
    return QStringLiteral(
        "Использование:\n"
        "  %1 estimate from-pricebase FILE --out OUT [параметры]\n"
        "  %1 estimate to-pricebase FILE --out-dir DIR --type TYPE\n"
        "\n"
        "Смета из документа данных нормативной базы и документы нормативной базы из сметы.\n"
        "Общие параметры: --quiet, --verbose.\n"
        "Справка по команде: %1 estimate КОМАНДА --help\n").arg(programName);
}

EstimateCommand parseEstimateCommandLine(const QStringList &arguments)
{
    EstimateCommand command;
    // Builds rather than throws a UsageError pointing to the "estimate" help, so each call site
    // throws it itself.
    const auto refuse = [](const QString &message) {
        UsageError error(message);
        error.setCommand(QStringLiteral("estimate"));
        return error;
    };
    if (arguments.isEmpty())
        throw refuse(QStringLiteral("estimate: не задана команда (from-pricebase или to-pricebase)"));
    // Help as the first argument answers with the overall estimate help; kind stays Help.
    if (isHelpOption(arguments.first())) {
        command.helpText = estimateHelp();
        return command;
    }
    const QString &verb = arguments.first();
    if (verb != QLatin1String("from-pricebase") && verb != QLatin1String("to-pricebase"))
        throw refuse(QStringLiteral("estimate: неизвестная команда «%1»").arg(verb));
    const bool fromPriceBase = verb == QLatin1String("from-pricebase");
    // Help anywhere after the verb wins over every other argument, so "estimate to-pricebase --bad
    // --help" prints help instead of an error.
    if (asksForHelp(arguments, 1)) {
        command.helpText = fromPriceBase ? fromPriceBaseHelp() : toPriceBaseHelp();
        return command;
    }
    command.kind = fromPriceBase ? EstimateCommand::FromPriceBase : EstimateCommand::ToPriceBase;
    // Errors from the option parsing get the verb's help ("estimate to-pricebase") unless they
    // already name a command.
    return withHelpOf(QStringLiteral("estimate ") + verb, [&] { return parseOptionsOf(arguments, command); });
}

QStringList uniqueSafeFileNames(const QStringList &names)
{
    QStringList result;
    std::unordered_set<QString, TextHash> used;
    for (const QString &name : names) {
        QString safe = name;
        // Cyrillic and other non-Latin letters count as letters and are kept; every other
        // character is replaced one for one, so the length never changes and a name becomes empty
        // only when it was empty.
        for (QChar &c : safe)
            if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
                c = u'_';
        if (safe.isEmpty())
            safe = QStringLiteral("document");
        QString unique = safe;
        // Tries "-2", "-3"... until one is unused, checking against every name already given,
        // suffixed ones too: "a", "a", "a" become "a", "a-2", "a-3", while "a-2", "a", "a" become
        // "a-2", "a", "a-3".
        for (int n = 2; used.count(unique) > 0; ++n)
            unique = safe + QLatin1Char('-') + QString::number(n);
        used.insert(unique);
        result << unique;
    }
    return result;
}
