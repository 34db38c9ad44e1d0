/*
 * Turns the arguments after "pricebase" into a PriceBaseCommand and supplies the help text for the
 * verb list and for each of the four verbs. parsePriceBaseCommandLine finds the verb in a fixed
 * table that pairs each name with its kind, its help function and the options it accepts. It
 * answers a help request with only helpText set and hands everything else to parseOptionsOf
 * through withHelpOf. parseOptionsOf walks the options with one callback that fills the matching
 * fields, then checks the single file argument and the options each verb requires. Every rejection
 * is a UsageError.
 */
#include "PriceBaseCommandLine.h"

#include "CommandLine.h"

namespace {

// Joins the names of all container kinds, indices 0 to kContainerKindCount-1, with ", ". The
// rewrite help and parseKind's error both use it, so the two always show the same list.
QString kindList()
{
    QStringList names;
    for (int k = 0; k < kContainerKindCount; ++k)
        names << ContainerKindName(TQv_Container(k));
    return names.join(QStringLiteral(", "));
}

// ContainerKindByName fills kind only when it reports success, so an unknown name never returns.
// It throws a UsageError that names the option, the text given and every allowed kind, e.g.
// "--exclude-write: … «foo»; допустимы: …".
TQv_Container parseKind(const QString &text, const QString &option)
{
    TQv_Container kind;
    if (!ContainerKindByName(text, kind))
        throw UsageError(QStringLiteral("%1: неизвестный вид контейнера «%2»; допустимы: %3").arg(option, text, kindList()));
    return kind;
}

// Parses the options and the file of the command whose kind is set; known: its options.
PriceBaseCommand parseOptionsOf(const QStringList &arguments, const QStringList &known, PriceBaseCommand command);

} // namespace

// programName is filled into each %1 at every call, so the text follows the name the program runs
// under.
QString priceBaseHelp()
{
    return QStringLiteral(
        "Использование:\n"
        "  %1 pricebase info FILE\n"
        "  %1 pricebase rewrite FILE --out OUT [параметры]\n"
        "  %1 pricebase to-price-list FILE --out OUT --zone N [параметры]\n"
        "  %1 pricebase from-price-list FILE --out-dir DIR [параметры]\n"
        "\n"
        "Файлы нормативной базы (прайс-листы, индексы, данные нормативной базы) в кодировке windows-1251.\n"
        "Общие параметры: --quiet, --verbose.\n"
        "Справка по команде: %1 pricebase КОМАНДА --help\n").arg(programName);
}

QString priceBaseInfoHelp()
{
    return QStringLiteral(
        "Использование: %1 pricebase info FILE [--decimal-separator , | .] [--quiet|--verbose]\n"
        "\n"
        "Читает FILE («-» - стандартный ввод) и выводит вид документа (прайс-лист, индексы, данные\n"
        "нормативной базы с их типом), атрибуты документа, зоны и для каждого контейнера верхнего уровня\n"
        "число разделов, элементов и расходов.\n"
        "\n"
        "%2").arg(programName, commonOptionsHelp());
}

// The multi-argument arg puts programName in %1, kindList in %2 and commonOptionsHelp in %3 by
// their numbers, not by where they stand in the text. So %3, which comes before "KIND: %2", still
// receives the common options and %2 the kind list.
QString priceBaseRewriteHelp()
{
    return QStringLiteral(
        "Использование: %1 pricebase rewrite FILE --out OUT [параметры]\n"
        "\n"
        "Читает FILE (и файлы --append), при необходимости обрабатывает документ и записывает его в OUT.\n"
        "Без параметров - простое чтение и запись. OUT записывается целиком или не записывается вовсе\n"
        "и не может совпадать с читаемым файлом. FILE «-» - стандартный ввод, OUT «-» - стандартный\n"
        "вывод. В конце в stderr выводится итог: файл и число разделов, элементов и расходов.\n"
        "\n"
        "Чтение:\n"
        "  --check-codes              объединять элементы с одинаковыми кодами\n"
        "  --sync-folders             объединять разделы с одинаковым номером или названием\n"
        "  --tree-only                читать только дерево разделов\n"
        "  --append F                 дочитать файл F того же вида (можно несколько раз)\n"
        "  --exclude-read KIND        не читать контейнеры вида KIND (можно несколько раз)\n"
        "  --bulletin F               прочитать ресурсный бюллетень из файла F после чтения\n"
        "Обработка (в этом порядке):\n"
        "  --break-numbers            разбить номера элементов на номера разделов и элементов\n"
        "  --glue-captions            присоединить заголовки разделов к наименованиям элементов\n"
        "  --sort-chapters            упорядочить разделы по номерам\n"
        "  --sort-elements            упорядочить элементы по номерам\n"
        "  --sort-elements-broken     то же, сравнивая номера по частям (1-9 раньше 1-10)\n"
        "Запись:\n"
        "  --prefix-groups            группы ресурсов с префиксом и без (прайс-листы)\n"
        "  --save-empty               записать и пустой документ\n"
        "  --structure-only           только структура, без затрат, зон и бюллетеня\n"
        "  --write-empty-attributes   записывать и пустые атрибуты\n"
        "  --write-empty-chapters     записывать и разделы без элементов\n"
        "  --exclude-write KIND       не записывать контейнеры вида KIND (можно несколько раз)\n"
        "  --machine-prefix TEXT      префикс кодов машин (по умолчанию «СЦЭМ-»)\n"
        "  --material-prefix TEXT     префикс кодов материалов (по умолчанию «СЦМ-»)\n"
        "  --decimal-separator , | .  десятичный разделитель (по умолчанию - разделитель локали)\n"
        "%3"
        "\n"
        "KIND: %2.\n").arg(programName, kindList(), commonOptionsHelp());
}

QString priceBaseToPriceListHelp()
{
    return QStringLiteral(
        "Использование: %1 pricebase to-price-list FILE --out OUT --zone N [параметры]\n"
        "\n"
        "Переводит данные нормативной базы о машинах, материалах, рабочих или грузах (FILE) в прайс-лист\n"
        "для зоны N и записывает его в OUT. Дерево разделов становится папками списка ресурсов, цены\n"
        "берутся для зоны N (0 - общая цена; зона за последней - последняя). OUT записывается целиком\n"
        "или не записывается вовсе и не может совпадать с FILE. Переводятся только элементы дерева\n"
        "Chapters: документ, у которого элементы лежат в списках ресурсов, даёт пустой прайс-лист\n"
        "(об этом выводится предупреждение).\n"
        "\n"
        "  --out OUT                  файл прайс-листа («-» - стандартный вывод)\n"
        "  --zone N                   номер зоны, целое число от 0\n"
        "  --base-to-current          оптовая цена из базисной (без цены ZM вместо WSP берётся PriceBT)\n"
        "  --prefix-groups            группы ресурсов с префиксом и без\n"
        "  --decimal-separator , | .  десятичный разделитель (по умолчанию - разделитель локали)\n"
        "%2").arg(programName, commonOptionsHelp());
}

QString priceBaseFromPriceListHelp()
{
    return QStringLiteral(
        "Использование: %1 pricebase from-price-list FILE --out-dir DIR [параметры]\n"
        "\n"
        "Делит прайс-лист FILE на данные нормативной базы о рабочих, машинах и материалах и записывает\n"
        "каждый документ в DIR/ИМЯ.ТИП.xml (ИМЯ - имя FILE без расширения, ТИП - WorkerScale, Machines\n"
        "или Materials). Папка DIR создаётся, если её нет. Записываются все файлы или ни одного; имена\n"
        "записанных файлов выводятся по одному в строке. Прайс-лист без рабочих, машин и материалов -\n"
        "ошибка (код 1).\n"
        "\n"
        "  --out-dir DIR              папка для документов\n"
        "  --convert-base-price       брать базисные цены (PriceBE, PriceBT), а без них - текущие\n"
        "  --decimal-separator , | .  десятичный разделитель (по умолчанию - разделитель локали)\n"
        "%2").arg(programName, commonOptionsHelp());
}

// Resolves the verb first, then help, then options, so "pricebase rewrite --help" shows the
// rewrite help and not the general one.
PriceBaseCommand parsePriceBaseCommandLine(const QStringList &arguments)
{
    PriceBaseCommand command;
    // With no arguments this is a usage error tagged with the command "pricebase". A help option
    // in the verb's place returns the general help, and kind stays Help.
    if (arguments.isEmpty() || isHelpOption(arguments.first())) {
        if (arguments.isEmpty()) {
            UsageError error(QStringLiteral("pricebase: не задана команда (info, rewrite, to-price-list или from-price-list)"));
            error.setCommand(QStringLiteral("pricebase"));
            throw error;
        }
        command.helpText = priceBaseHelp();
        return command;
    }
    const QString &verb = arguments.first();
    // One table row per verb. The options list is what parseOptions treats as known for that verb,
    // so the same callback in parseOptionsOf can handle every option of every verb.
    struct Verb
    {
        const char *name;
        PriceBaseCommand::Kind kind;
        QString (*help)();
        QStringList options;
    };
    // Option names that several rows share, written once.
    const QString decimal = QStringLiteral("--decimal-separator");
    const QString out = QStringLiteral("--out");
    const QString prefixGroups = QStringLiteral("--prefix-groups");
    const Verb verbs[] = {
        {"info", PriceBaseCommand::Info, priceBaseInfoHelp, {decimal}},
        {"rewrite", PriceBaseCommand::Rewrite, priceBaseRewriteHelp,
         {decimal, out, QStringLiteral("--check-codes"), QStringLiteral("--sync-folders"), QStringLiteral("--tree-only"),
          QStringLiteral("--append"), QStringLiteral("--exclude-read"), QStringLiteral("--bulletin"), QStringLiteral("--break-numbers"),
          QStringLiteral("--glue-captions"), QStringLiteral("--sort-chapters"), QStringLiteral("--sort-elements"),
          QStringLiteral("--sort-elements-broken"), prefixGroups, QStringLiteral("--save-empty"), QStringLiteral("--structure-only"),
          QStringLiteral("--write-empty-attributes"), QStringLiteral("--write-empty-chapters"), QStringLiteral("--exclude-write"),
          QStringLiteral("--machine-prefix"), QStringLiteral("--material-prefix")}},
        {"to-price-list", PriceBaseCommand::ToPriceList, priceBaseToPriceListHelp,
         {decimal, out, QStringLiteral("--zone"), QStringLiteral("--base-to-current"), prefixGroups}},
        {"from-price-list", PriceBaseCommand::FromPriceList, priceBaseFromPriceListHelp,
         {decimal, QStringLiteral("--out-dir"), QStringLiteral("--convert-base-price")}},
    };
    // Verb names are distinct, so at most one row matches; if none does, the unknown verb is
    // reported as a "pricebase" usage error.
    const Verb *found = nullptr;
    for (const Verb &v : verbs)
        if (verb == QLatin1String(v.name))
            found = &v;
    if (!found) {
        UsageError error(QStringLiteral("pricebase: неизвестная команда «%1»").arg(verb));
        error.setCommand(QStringLiteral("pricebase"));
        throw error;
    }
    // asksForHelp starts at index 1, past the verb, which is also where parseOptions starts. The
    // result then carries only the help text of the verb found.
    if (asksForHelp(arguments, 1)) {
        command.helpText = found->help();
        return command;
    }
    // kind is set only on this path, so every help result keeps kind Help and carries its text in
    // helpText.
    command.kind = found->kind;
    // command goes into parseOptionsOf by value with kind already set, and the filled copy it
    // returns is the result.
    return withHelpOf(QStringLiteral("pricebase ") + verb, [&] { return parseOptionsOf(arguments, found->options, command); });
}

namespace {

// command arrives with kind set. The three booleans below choose the after-walk checks, since the
// callback fills whatever options the verb's known list lets through.
PriceBaseCommand parseOptionsOf(const QStringList &arguments, const QStringList &known, PriceBaseCommand command)
{
    const bool rewriting = command.kind == PriceBaseCommand::Rewrite;
    const bool toPriceList = command.kind == PriceBaseCommand::ToPriceList;
    const bool fromPriceList = command.kind == PriceBaseCommand::FromPriceList;

    // Options are read from index 1, after the verb. Whatever parseOptions does not treat as an
    // option comes back as the positional list checked after the walk.
    const QStringList positional = parseOptions(arguments, 1, known, command.verbosity, [&](Option &walked) {
        const QString &option = walked.name();
        // Thin wrappers so each branch reads a value or sets a flag in one short call on the
        // current option.
        const auto value = [&] { return walked.value(); };
        const auto flag = [&](bool &target) { walked.flag(target); };
        if (option == QLatin1String("--decimal-separator")) {
            command.decimalSeparator = parseDecimalSeparator(value());
        } else if (option == QLatin1String("--out")) {
            // An explicit empty --out is rejected here. An absent --out leaves outputFile empty,
            // which the checks after the walk reject only for rewrite and to-price-list.
            command.outputFile = value();
            if (command.outputFile.isEmpty())
                throw UsageError(QStringLiteral("--out: пустое имя файла"));
        } else if (option == QLatin1String("--zone")) {
            // toInt clears ok for text that is not an integer, and negatives are refused too.
            // "--zone 3" gives 3, while "--zone x" and "--zone -1" both throw. So zoneIndex is
            // still -1 only when --zone was never given.
            const QString text = value();
            bool ok = false;
            command.zoneIndex = text.toInt(&ok);
            if (!ok || command.zoneIndex < 0)
                throw UsageError(QStringLiteral("--zone: номер зоны - целое число от 0, задано «%1»").arg(text));
        } else if (option == QLatin1String("--base-to-current")) {
            flag(command.baseToCurrent);
        } else if (option == QLatin1String("--out-dir")) {
            command.outputDir = value();
            if (command.outputDir.isEmpty())
                throw UsageError(QStringLiteral("--out-dir: пустое имя папки"));
        } else if (option == QLatin1String("--convert-base-price")) {
            flag(command.convertBasePrice);
        } else if (option == QLatin1String("--check-codes")) {
            flag(command.checkCodes);
        } else if (option == QLatin1String("--sync-folders")) {
            flag(command.synchronizeFolders);
        } else if (option == QLatin1String("--tree-only")) {
            flag(command.treeOnly);
        } else if (option == QLatin1String("--append")) {
            // Each --append adds one file, kept in the order given; runRewrite reads them in that
            // order after FILE.
            command.appendFiles << value();
        } else if (option == QLatin1String("--exclude-read")) {
            // Each use adds one kind to the set; parseKind throws at the first unknown name.
            command.excludeRead.include(parseKind(value(), option));
        } else if (option == QLatin1String("--bulletin")) {
            command.bulletinFile = value();
        } else if (option == QLatin1String("--break-numbers")) {
            flag(command.breakNumbers);
        } else if (option == QLatin1String("--glue-captions")) {
            flag(command.glueCaptions);
        } else if (option == QLatin1String("--sort-chapters")) {
            flag(command.sortChapters);
        } else if (option == QLatin1String("--sort-elements")) {
            flag(command.sortElements);
        } else if (option == QLatin1String("--sort-elements-broken")) {
            flag(command.sortElementsBroken);
        } else if (option == QLatin1String("--prefix-groups")) {
            flag(command.prefixGroups);
        } else if (option == QLatin1String("--save-empty")) {
            flag(command.saveEmpty);
        } else if (option == QLatin1String("--structure-only")) {
            flag(command.structureOnly);
        } else if (option == QLatin1String("--write-empty-attributes")) {
            flag(command.writeEmptyAttributes);
        } else if (option == QLatin1String("--write-empty-chapters")) {
            flag(command.writeEmptyChapters);
        } else if (option == QLatin1String("--exclude-write")) {
            command.excludeWrite.include(parseKind(value(), option));
        } else if (option == QLatin1String("--machine-prefix")) {
            // Stored in an optional, so any text given, even empty, counts as set, and a missing
            // option leaves the prefix already in the settings.
            command.machinePrefix = value();
        } else if (option == QLatin1String("--material-prefix")) {
            command.materialPrefix = value();
        }
    });
    // Exactly one positional argument, the file to read, is accepted; a second one is reported by
    // its text.
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("не задан файл нормативной базы"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(positional[1]));
    command.file = positional.first();
    // Required options are checked only after the walk, since they may appear anywhere among the
    // arguments.
    if ((rewriting || toPriceList) && command.outputFile.isEmpty())
        throw UsageError(QStringLiteral("не задан файл для записи (--out)"));
    // -1 is the "not given" value from the header, because every value --zone accepts is 0 or
    // more.
    if (toPriceList && command.zoneIndex < 0)
        throw UsageError(QStringLiteral("не задан номер зоны (--zone)"));
    if (fromPriceList && command.outputDir.isEmpty())
        throw UsageError(QStringLiteral("не задана папка для записи (--out-dir)"));
    return command;
}

} // namespace
