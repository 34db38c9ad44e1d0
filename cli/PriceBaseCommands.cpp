#include "PriceBaseCommands.h"

#include "CliOutput.h"
#include "CommandLine.h"
#include "Exception.h"
#include "FileNames.h"
#include "KeptUntilExit.h"
#include "QvClasses_v2.h"
#include "RegionalSettings.h"
#include "SaveFileSet.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

// The reading progress on a terminal: the share of the file's nodes read so far.
class ReadingProgress
{
public:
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
        if (total <= 0 || (total == m_total && m_read < m_nextFigureAt))
            return;
        m_total = total;
        const int percent = int(std::min<qint64>(100, 100 * m_read / total));
        m_nextFigureAt = percent >= 100 ? std::numeric_limits<qint64>::max() : ((percent + 1) * qint64(total) + 99) / 100;
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_display.show(QStringLiteral("Чтение %1: %2%").arg(m_fileName).arg(percent));
    }
    void clear() { m_display.clear(); }
    bool shown() const { return m_display.enabled(); }

private:
    ProgressDisplay m_display;
    QString m_fileName;
    qint64 m_read = 0;
    int m_percent = -1;
    int m_total = 0;
    qint64 m_nextFigureAt = 0;
};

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

struct Counts
{
    int chapters = 0;
    int elements = 0;
    int outlays = 0;
};

void countItems(const TQV_Item &item, Counts &counts)
{
    for (int i = 0; i < item.InternalItemCount(); ++i)
        countItems(*item.GetInternalItem(i), counts);
    const TQV_ItemContainer *container = item.asContainer();
    if (!container)
        return;
    for (int i = 0; i < container->ItemsCount(); ++i) {
        const TQV_Item *child = container->GetItem(i);
        switch (child->ClassKind()) {
        case TQvClass::Chapter: ++counts.chapters; break;
        case TQvClass::Element: ++counts.elements; break;
        case TQvClass::Outlay: ++counts.outlays; break;
        default: break;
        }
        countItems(*child, counts);
    }
}

void readFile(const QString &fileName, TQv_Document &document, ReadingProgress &progress)
{
    progress.start(fileName);
    document.ReadFromXML(fileName, false, false, false, false);
    progress.clear();
}

int runInfo(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress)
{
    readFile(command.file, document, progress);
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
        Counts counts;
        countItems(*document.TopContainer(kind), counts);
        out += QStringLiteral("  %1: разделов %2, элементов %3, расходов %4\n")
                   .arg(ContainerKindName(kind))
                   .arg(counts.chapters)
                   .arg(counts.elements)
                   .arg(counts.outlays);
    }
    printTo(stdout, out);
    return 0;
}

// Refuses an output that is one of the files the command reads.
void checkOutputIsNoInput(const QString &option, const QString &outputFile, const QStringList &inputs)
{
    const QString output = comparablePath(outputFile);
    for (const QString &input : inputs)
        if (comparablePath(input) == output)
            throw UsageError(QStringLiteral("%1: файл %2 читается этой же командой и не может быть перезаписан").arg(option, input));
}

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

// Adds the resource rows of the bulletin file to the document's bulletin. The bulletin is read into a
// document of its own, since reading it into this one would give it the bulletin's type and root
// attributes; only price-base data has a bulletin to add to.
void addBulletin(const PriceBaseCommand &command, TQv_Document &document, ReadingProgress &progress)
{
    if (document.GetDocumentType() != xdtBaseData)
        throw Exception(QStringLiteral("Бюллетень ресурсов %1 добавляется только к данным нормативной базы, а %2 - %3")
                            .arg(command.bulletinFile, command.file, documentKind(document)));
    progress.start(command.bulletinFile);
    TQv_Document bulletin;
    bulletin.ReadResourceBulletin(command.bulletinFile);
    TQV_ItemContainer *from = bulletin.ResourceBulletin();
    TQV_ItemContainer *to = document.ResourceBulletin();
    if (from->ItemsCount() > 0)
        to->SetName(from->Name());
    // Taken from the back, which moves nothing in the list, and added in their order.
    std::vector<std::unique_ptr<TQV_Item>> rows;
    for (int i = from->ItemsCount() - 1; i >= 0; --i)
        rows.push_back(from->Extract(i));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        to->Add(std::move(*row));
}

int runRewrite(const PriceBaseCommand &command, const RegionalSettings &regional, TQv_Document &document,
               ReadingProgress &progress)
{
    QStringList inputs{command.file};
    inputs << command.appendFiles;
    if (!command.bulletinFile.isEmpty())
        inputs << command.bulletinFile;
    checkOutputIsNoInput(QStringLiteral("--out"), command.outputFile, inputs);

    document.SetExcludeRead(command.excludeRead);
    if (command.checkCodes)
        document.PrepareCodeList();
    progress.start(command.file);
    document.ReadFromXML(command.file, false, command.checkCodes, command.synchronizeFolders, command.treeOnly);
    for (const QString &file : command.appendFiles) {
        progress.start(file);
        document.ReadFromXML(file, true, command.checkCodes, command.synchronizeFolders, command.treeOnly);
    }
    document.FreeCodeList();
    if (!command.bulletinFile.isEmpty())
        addBulletin(command, document, progress);
    progress.clear();
    if (command.breakNumbers)
        document.BreakElementNumbers();
    if (command.glueCaptions)
        document.GlueElementCaptions(false, false);
    try {
        if (command.sortChapters)
            document.Chapters()->SortChaptersByNumber(true);
        for (const bool broken : {false, true}) {
            if (!(broken ? command.sortElementsBroken : command.sortElements))
                continue;
            for (TQV_ItemContainer *container : {document.Chapters(), document.Workers(), document.Mechanics(),
                                                 document.Machines(), document.Materials()})
                container->SortElementsByNumber(true, broken);
        }
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("Сортировка по номерам в %1: %2").arg(command.file, error.message()));
    }

    useWritingSwitches(command);
    if (!document.WriteToXML(command.outputFile, command.prefixGroups, command.saveEmpty, regional))
        throw Exception(QStringLiteral("Документ %1 пуст, файл %2 не записан (пустой документ записывается с --save-empty)")
                            .arg(command.file, command.outputFile));
    return 0;
}

int runToPriceList(const PriceBaseCommand &command, const RegionalSettings &regional, TQv_Document &document,
                   ReadingProgress &progress)
{
    checkOutputIsNoInput(QStringLiteral("--out"), command.outputFile, {command.file});
    readFile(command.file, document, progress);
    const QString kind = documentKind(document);
    try {
        document.ConvertToQVPrice(command.zoneIndex, command.baseToCurrent, regional);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: в файле %2 %3, а в прайс-лист переводятся данные нормативной базы типа "
                                       "Machines, Materials, WorkerScale или Cargo")
                            .arg(error.message(), command.file, kind));
    }
    useWritingSwitches(command);
    document.WriteToXmlDocument(command.prefixGroups, true, regional)->saveToFile(command.outputFile);
    return 0;
}

int runFromPriceList(const PriceBaseCommand &command, const RegionalSettings &regional, TQv_Document &document,
                     ReadingProgress &progress)
{
    const QDir folder(command.outputDir);
    const QString stem = QFileInfo(command.file).completeBaseName();
    const auto outputFor = [&](TQv_XMLBaseDocumentType type) {
        return folder.filePath(QStringLiteral("%1.%2.xml").arg(stem, BaseDataDescriptor(type).Name));
    };
    for (TQv_XMLBaseDocumentType type : {bdtWorkerScale, bdtMachine, bdtMaterial})
        checkOutputIsNoInput(QStringLiteral("--out-dir"), outputFor(type), {command.file});
    if (!folder.exists())
        throw Exception(QStringLiteral("Папка %1 не найдена").arg(command.outputDir));
    readFile(command.file, document, progress);
    std::vector<std::unique_ptr<TQv_Document>> &documents = keptUntilExit<std::vector<std::unique_ptr<TQv_Document>>>();
    bool converted = false;
    try {
        converted = document.ConvertToCommonFormat(documents, command.convertBasePrice, regional);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: в файле %2 %3, а разделяется только прайс-лист")
                            .arg(error.message(), command.file, documentKind(document)));
    }
    if (!converted)
        throw Exception(QStringLiteral("В прайс-листе %1 нет рабочих, машин и материалов; файлы не записаны").arg(command.file));

    useWritingSwitches(command);
    std::vector<FileToSave> files;
    for (const auto &part : documents) {
        const QByteArray bytes = part->WriteToXmlDocument(false, true, regional)->saveToBytes();
        files.push_back({outputFor(part->BaseDataType()), [bytes](QIODevice &device) { device.write(bytes); }});
    }
    saveFilesWhole(files);
    QString written;
    for (const FileToSave &file : files)
        written += file.fileName + QLatin1Char('\n');
    printTo(stdout, written);
    return 0;
}

} // namespace

int runPriceBaseCommand(const PriceBaseCommand &command)
{
    // The numbers the command makes and writes take its separator; the process keeps its own.
    const RegionalSettings regional = commandRegional(command.decimalSeparator);
    ReadingProgress progress;
    // Without reports a large file needs no node count before it is read.
    if (progress.shown())
        priceBaseSettings().Progress = [&progress](int step, int total) { progress.step(step, total); };
    TQv_Document &document = keptUntilExit<TQv_Document>();
    switch (command.kind) {
    case PriceBaseCommand::Info:
        return runInfo(command, document, progress);
    case PriceBaseCommand::ToPriceList:
        return runToPriceList(command, regional, document, progress);
    case PriceBaseCommand::FromPriceList:
        return runFromPriceList(command, regional, document, progress);
    default:
        return runRewrite(command, regional, document, progress);
    }
}
