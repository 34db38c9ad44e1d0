/*
 * Carries out a parsed PriceBaseCommand. runPriceBaseCommand applies any decimal separator, sets
 * up console output and read progress, and passes one shared document from keptUntilExit to the
 * runner for the command's kind. Each runner that writes first checks that its outputs are none of
 * its inputs, then reads, changes and writes the document. Write options pass through the shared
 * priceBaseSettings, set by useWritingSwitches just before writing. Read progress reaches
 * ReadingProgress through the settings' Progress callback, which is installed only when the
 * display is on, and each writing run ends with a RunSummary.
 */
#include "PriceBaseCommands.h"

#include "CliOutput.h"
#include "CommandLine.h"
#include "DocumentCounts.h"
#include "Exception.h"
#include "FileNames.h"
#include "KeptUntilExit.h"
#include "QvClasses_v2.h"
#include "RegionalSettings.h"
#include "RunSummary.h"
#include "SaveFileSet.h"
#include "CommandFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

// The reading progress on a terminal: the share of the file's nodes read so far.
class ReadingProgress
{
public:
    explicit ReadingProgress(const Console &console) : m_display(console) {}
    // Called before each file. m_total = 0 makes the next step with a positive total work out a
    // figure at once, so the stale m_nextFigureAt from the last file is replaced.
    void start(const QString &fileName)
    {
        m_fileName = fileName;
        m_read = 0;
        m_percent = -1;
        m_total = 0;
    }
    // Called for every item read, millions of times: the figure is worked out only when the count
    // reaches the next one, and the line made only when the figure changes.
    void step(int count, int total)
    {
        m_read += count;
        // Nothing is shown without a positive total. A changed total skips the early return and
        // recomputes the figure at once.
        if (total <= 0 || (total == m_total && m_read < m_nextFigureAt))
            return;
        m_total = total;
        // The cap keeps the figure at 100 if more items arrive than the total announced.
        const int percent = int(std::min<qint64>(100, 100 * m_read / total));
        // This is the smallest read count at which the figure rises: ceil((percent+1)·total/100).
        // With total 250 and 3 read, percent is 1, and the next figure comes at (2·250+99)/100 = 5
        // read, where 500/250 gives 2. At 100 the limit becomes the largest value, so later steps
        // return early.
        m_nextFigureAt = percent >= 100 ? std::numeric_limits<qint64>::max() : ((percent + 1) * qint64(total) + 99) / 100;
        // The count may reach the next limit without the rounded figure changing; then no line is
        // redrawn.
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_display.show(QStringLiteral("Чтение «%1»: %2%").arg(m_fileName).arg(percent));
    }
    void clear() { m_display.clear(); }
    // Reports whether the console shows progress; runPriceBaseCommand installs the per-item
    // callback only when this holds.
    bool shown() const { return m_display.enabled(); }

private:
    ProgressDisplay m_display;
    QString m_fileName;
    qint64 m_read = 0;
    int m_percent = -1;
    int m_total = 0;
    qint64 m_nextFigureAt = 0;
};

// Describes the document type for the info report and for error messages; for base data the type's
// descriptor name is added. A type outside the three cases gives an empty text.
QString documentKind(const TQv_Document &document)
{
    switch (document.GetDocumentType()) {
    case xdtQvPrice:
        return QStringLiteral("прайс-лист");
    case xdtIndex:
        return QStringLiteral("индексы");
    case xdtBaseData:
        return QStringLiteral("данные нормативной базы, тип %1").arg(BaseDataDescriptor(document.BaseDataType()).Name);
    }
    return QString();
}

// A plain read, passing false for the four flags, as runRewrite does for its first file when none
// of its read options is set.
void readFile(const QString &fileName, TQv_Document &document, ReadingProgress &progress, const Console &console)
{
    console.step(QStringLiteral("чтение «%1»").arg(fileName));
    progress.start(fileName);
    aboutFile(fileName, [&] { document.ReadFromXML(fileName, false, false, false, false); });
    progress.clear();
}

// Prints the report to standard output. Attributes with empty text are skipped, each zone shows
// its first two attributes, and each of eight fixed top containers shows its counts of chapters,
// elements and outlays.
int runInfo(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress, const Console &console)
{
    readFile(inputFileName(command.file), document, progress, console);
    QString out = QStringLiteral("Файл: %1\nВид документа: %2\n").arg(command.file, documentKind(document));
    out += QStringLiteral("Атрибуты документа:\n");
    for (int i = 0; i < document.AttributeCount(); ++i) {
        const QString value = document.AttributeText(i);
        if (!value.isEmpty())
            out += QStringLiteral("  %1 = %2\n").arg(document.AttributeNames()->name(i), value);
    }
    out += QStringLiteral("Зоны: %1\n").arg(document.Zones()->ItemsCount());
    for (int i = 0; i < document.Zones()->ItemsCount(); ++i) {
        const TQV_Item *zone = document.Zones()->GetItem(i);
        out += QStringLiteral("  %1 %2\n").arg(zone->AttributeText(0), zone->AttributeText(1));
    }
    out += QStringLiteral("Контейнеры:\n");
    for (TQv_Container kind : {cntChapters, cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList,
                               cntZoneList, cntResourceBulletin, cntIndexAddOnTypes}) {
        const ItemCounts counts = countItems(*document.TopContainer(kind));
        out += QStringLiteral("  %1: разделов %2, элементов %3, расходов %4\n")
                   .arg(ContainerKindName(kind))
                   .arg(counts.chapters)
                   .arg(counts.elements)
                   .arg(counts.outlays);
    }
    printTo(stdout, out);
    return 0;
}

// Copies the write options into the shared settings. Progress is cleared so writing no longer
// calls the reading display, and a prefix is replaced only when the command gives one.
void useWritingSwitches(const PriceBaseCommand &command)
{
    PriceBaseSettings &settings = priceBaseSettings();
    settings.Progress = nullptr;
    settings.WriteStructureOnly = command.structureOnly;
    settings.WriteEmptyAttributes = command.writeEmptyAttributes;
    settings.WriteEmptyChapters = command.writeEmptyChapters;
    settings.ExcludeWrite = command.excludeWrite;
    if (command.machinePrefix)
        settings.MachinePrefix = *command.machinePrefix;
    if (command.materialPrefix)
        settings.MaterialPrefix = *command.materialPrefix;
}

// The summary of a run that wrote one document: the file and what it holds.
RunSummary writtenDocument(const QString &fileName, const ItemCounts &counts)
{
    RunSummary summary;
    summary.filesWritten << fileName;
    addCounts(summary, counts);
    if (counts.elements == 0)
        summary.warnings << QStringLiteral("в файле «%1» нет ни одного элемента").arg(fileName);
    return summary;
}

// Steps run in a fixed order: check outputs, read FILE, append files, read the bulletin, break
// numbers, glue captions, sort chapters, sort elements, then write.
int runRewrite(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress, const Console &console)
{
    QStringList inputs{command.file};
    inputs << command.appendFiles;
    if (!command.bulletinFile.isEmpty())
        inputs << command.bulletinFile;
    // The check covers FILE, every --append file and the bulletin, and it runs before any reading,
    // so the output never replaces a file this run reads.
    checkOutputIsNoInput(QStringLiteral("--out"), command.outputFile, inputs);

    // Set before the first read so excluded kinds are skipped in every file, the appended ones
    // included.
    document.SetExcludeRead(command.excludeRead);
    // The code list is prepared before the first read and freed after the last appended file, so
    // merging by code also works across appended files.
    if (command.checkCodes)
        document.PrepareCodeList();
    const QString file = inputFileName(command.file);
    console.step(QStringLiteral("чтение «%1»").arg(file));
    progress.start(file);
    aboutFile(file, [&] { document.ReadFromXML(file, false, command.checkCodes, command.synchronizeFolders, command.treeOnly); });
    // Appended files pass true as the second argument, where the first read passes false.
    for (const QString &given : command.appendFiles) {
        const QString appended = inputFileName(given);
        console.step(QStringLiteral("дочитывание «%1»").arg(appended));
        progress.start(appended);
        aboutFile(appended, [&] {
            document.ReadFromXML(appended, true, command.checkCodes, command.synchronizeFolders, command.treeOnly);
        });
    }
    document.FreeCodeList();
    if (!command.bulletinFile.isEmpty()) {
        const QString bulletin = inputFileName(command.bulletinFile);
        console.step(QStringLiteral("чтение ресурсного бюллетеня «%1»").arg(bulletin));
        progress.start(bulletin);
        aboutFile(bulletin, [&] { document.ReadResourceBulletin(bulletin); });
    }
    progress.clear();
    aboutFile(file, [&] {
        if (command.breakNumbers) {
            console.step(QStringLiteral("разбиение номеров элементов"));
            document.BreakElementNumbers();
        }
        if (command.glueCaptions) {
            console.step(QStringLiteral("присоединение заголовков разделов к наименованиям"));
            document.GlueElementCaptions(false, false);
        }
    });
    try {
        if (command.sortChapters) {
            console.step(QStringLiteral("сортировка разделов по номерам"));
            document.Chapters()->SortChaptersByNumber(true);
        }
        // The plain sort runs first, then the one by parts, so both run when both options are
        // given. Each sorts the elements of all five lists, Chapters included.
        for (const bool broken : {false, true}) {
            if (!(broken ? command.sortElementsBroken : command.sortElements))
                continue;
            console.step(QStringLiteral("сортировка элементов по номерам"));
            for (TQV_ItemContainer *container : {document.Chapters(), document.Workers(), document.Mechanics(),
                                                 document.Machines(), document.Materials()})
                container->SortElementsByNumber(true, broken);
        }
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("Сортировка по номерам в «%1»: %2").arg(file, error.message()));
    }

    useWritingSwitches(command);
    console.step(QStringLiteral("запись «%1»").arg(command.outputFile));
    // A false result means the document was empty and --save-empty was not given; this is reported
    // as an error naming both files.
    if (!document.WriteToXML(outputFileName(command.outputFile), command.prefixGroups, command.saveEmpty))
        throw Exception(QStringLiteral("Документ «%1» пуст, файл «%2» не записан (пустой документ записывается с --save-empty)")
                            .arg(file, command.outputFile));
    // The counts are taken with the kinds excluded from writing.
    console.summary(writtenDocument(command.outputFile, countDocument(document, command.excludeWrite)));
    return 0;
}

int runToPriceList(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress, const Console &console)
{
    checkOutputIsNoInput(QStringLiteral("--out"), command.outputFile, {command.file});
    const QString file = inputFileName(command.file);
    readFile(file, document, progress, console);
    const QString kind = documentKind(document);
    // Only the Chapters tree becomes the price list; the resource lists are emptied.
    const ItemCounts inChapters = countItems(*document.Chapters());
    QStringList elsewhere;
    for (const TQv_Container list : {cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList}) {
        const long long elements = countItems(*document.TopContainer(list)).elements;
        if (elements > 0)
            elsewhere << QStringLiteral("%1 - %2").arg(ContainerKindName(list)).arg(elements);
    }
    console.step(QStringLiteral("перевод в прайс-лист для зоны %1").arg(command.zoneIndex));
    // A document that cannot be converted is reported with its kind next to the types that can be
    // converted.
    try {
        document.ConvertToQVPrice(command.zoneIndex, command.baseToCurrent);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: в файле «%2» %3, а в прайс-лист переводятся данные нормативной базы типа "
                                       "Machines, Materials, WorkerScale или Cargo")
                            .arg(error.message(), file, kind));
    }
    useWritingSwitches(command);
    console.step(QStringLiteral("запись «%1»").arg(command.outputFile));
    document.WriteToXmlDocument(command.prefixGroups, true)->saveToFile(outputFileName(command.outputFile));
    RunSummary summary = writtenDocument(command.outputFile, countDocument(document));
    // The warning comes only when Chapters had no element but some resource list did; a document
    // that is empty everywhere gets only the empty-file warning.
    if (inChapters.elements == 0 && !elsewhere.isEmpty())
        summary.warnings << QStringLiteral("в файле «%1» элементы лежат не в Chapters, а в списках ресурсов (%2); в прайс-лист "
                                           "переводятся только элементы Chapters, поэтому он пуст")
                                .arg(file, elsewhere.join(QStringLiteral(", ")));
    console.summary(summary);
    return 0;
}

// Output names follow the form DIR/STEM.TYPE.xml, with STEM "stdin" when FILE is "-". All three
// possible names are checked against FILE before reading, since which parts exist is known only
// after the split.
int runFromPriceList(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress, const Console &console)
{
    const QDir folder(command.outputDir);
    const QString stem = command.file == QLatin1String("-") ? QStringLiteral("stdin") : QFileInfo(command.file).completeBaseName();
    const auto outputFor = [&](TQv_XMLBaseDocumentType type) {
        return folder.filePath(QStringLiteral("%1.%2.xml").arg(stem, BaseDataDescriptor(type).Name));
    };
    for (TQv_XMLBaseDocumentType type : {bdtWorkerScale, bdtMachine, bdtMaterial})
        checkOutputIsNoInput(QStringLiteral("--out-dir"), outputFor(type), {command.file});
    const QString file = inputFileName(command.file);
    readFile(file, document, progress, console);
    // The parts vector also comes from keptUntilExit, so the split documents are never freed one
    // by one.
    std::vector<std::unique_ptr<TQv_Document>> &documents = keptUntilExit<std::vector<std::unique_ptr<TQv_Document>>>();
    bool converted = false;
    console.step(QStringLiteral("разделение прайс-листа"));
    try {
        converted = document.ConvertToCommonFormat(documents, command.convertBasePrice);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: в файле «%2» %3, а разделяется только прайс-лист")
                            .arg(error.message(), file, documentKind(document)));
    }
    // A false result means no part was produced, so nothing is written and the run fails.
    if (!converted)
        throw Exception(QStringLiteral("В прайс-листе «%1» нет рабочих, машин и материалов; файлы не записаны").arg(file));

    useWritingSwitches(command);
    RunSummary summary;
    ItemCounts total;
    std::vector<FileToSave> files;
    // Each part is turned into bytes in memory, and the folder is made only after all of them have
    // been built. saveFilesWhole then gets the whole set at once.
    for (const auto &part : documents) {
        const QString name = outputFor(part->BaseDataType());
        const ItemCounts counts = countDocument(*part);
        if (counts.elements == 0)
            summary.warnings << QStringLiteral("в файле «%1» нет ни одного элемента").arg(name);
        total += counts;
        summary.filesWritten << name;
        const QByteArray bytes = part->WriteToXmlDocument(false, true)->saveToBytes();
        files.push_back({name, [bytes](QIODevice &device) { device.write(bytes); }});
    }
    console.step(QStringLiteral("запись в папку «%1»").arg(command.outputDir));
    makeFolder(command.outputDir);
    saveFilesWhole(files);
    // The written names go to standard output one per line; the counts summed over all parts are
    // added to the summary after that.
    printTo(stdout, summary.filesWritten.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    addCounts(summary, total);
    console.summary(summary);
    return 0;
}

} // namespace

int runPriceBaseCommand(const PriceBaseCommand &command)
{
    // The separator is set in the regional settings before any file is read or written.
    if (command.decimalSeparator) {
        RegionalSettings regional = regionalSettings();
        regional.decimalSeparator = *command.decimalSeparator;
        setRegionalSettings(regional);
    }
    const Console console(command.verbosity);
    ReadingProgress progress(console);
    // Without reports a large file needs no node count before it is read.
    if (progress.shown())
        priceBaseSettings().Progress = [&progress](int step, int total) { progress.step(step, total); };
    // The one document is made on first use and never freed, as in keptUntilExit.
    TQv_Document &document = keptUntilExit<TQv_Document>();
    switch (command.kind) {
    case PriceBaseCommand::Info:
        return runInfo(command, document, progress, console);
    case PriceBaseCommand::ToPriceList:
        return runToPriceList(command, document, progress, console);
    case PriceBaseCommand::FromPriceList:
        return runFromPriceList(command, document, progress, console);
    // Any kind not listed above, Rewrite included, runs runRewrite.
    default:
        return runRewrite(command, document, progress, console);
    }
}
