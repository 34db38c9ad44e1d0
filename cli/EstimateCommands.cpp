/*
 * Runs the two estimate commands: from-pricebase reads a base-data document, builds an estimate
 * from it and writes it to one file; to-pricebase reads an estimate, converts its positions into
 * base-data documents and writes them all into one folder. Both report their steps and a closing
 * RunSummary through a Console built from the command's verbosity. The documents are held in
 * KeptDocuments, reached through keptUntilExit, rather than on the stack.
 */
#include "EstimateCommands.h"

#include "CliOutput.h"
#include "CommandLine.h"
#include "CommonUtils.h"
#include "DocumentCounts.h"
#include "Exception.h"
#include "FileNames.h"
#include "KeptUntilExit.h"
#include "QvClasses_v2.h"
#include "QvEstimateClasses.h"
#include "RunSummary.h"
#include "SaveFileSet.h"
#include "CommandFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The command's documents, kept until the process ends.
struct KeptDocuments
{
    TXML_Estimate_Document estimate;
    TQv_Document source;
    std::vector<std::unique_ptr<TQv_Document>> converted;
};

// The chapters below container, at any depth.
long long chapterCount(const TXML_Estimate_Container &container)
{
    long long count = 0;
    // A container counts once when it is named "Chapter", and its own containers are searched
    // either way, so a chapter nested inside another chapter gives a count of 2.
    for (int i = 0; i < container.ItemCount(); ++i)
        if (const TXML_Estimate_Container *child = container.GetItem(i)->asContainer())
            count += (child->Name() == QLatin1String("Chapter") ? 1 : 0) + chapterCount(*child);
    return count;
}

int runFromPriceBase(const EstimateCommand &command, const Console &console)
{
    // The output path is checked against both inputs before anything is read.
    checkOutputIsNoInput(QStringLiteral("--out"), command.outputFile, {command.file, command.workKinds});
    const QString workKinds = command.workKinds.isEmpty() ? QString() : inputFileName(command.workKinds);
    if (!workKinds.isEmpty() && !QFileInfo(workKinds).isFile())
        throw Exception(QStringLiteral("Справочник видов работ «%1» не найден").arg(command.workKinds));

    const QString file = inputFileName(command.file);
    TQv_Document &source = keptUntilExit<KeptDocuments>().source;
    console.step(QStringLiteral("чтение «%1»").arg(file));
    aboutFile(file, [&] { source.ReadFromXML(file, false, false, false, false); });
    if (source.GetDocumentType() != xdtBaseData)
        throw Exception(QStringLiteral("Файл «%1» не является документом данных нормативной базы").arg(file));
    // A document without zones still has zone 0: with no zones the limit is 1, and with 3 zones
    // the numbers 0 to 2 pass while --zone 3 is refused.
    const int zones = std::max(1, source.Zones()->ItemsCount());
    if (command.zone >= zones)
        throw Exception(QStringLiteral("В файле «%1» нет зоны %2: зон %3, номера начинаются с 0")
                            .arg(file)
                            .arg(command.zone)
                            .arg(zones));

    TXML_Estimate_Document &estimate = keptUntilExit<KeptDocuments>().estimate;
    console.step(QStringLiteral("построение сметы"));
    aboutFile(file, [&] { estimate.ReadFromCommonFormat(&source, command.basePriceLevel, command.zone, workKinds); });
    console.step(QStringLiteral("запись «%1»").arg(command.outputFile));
    // Written only after the estimate is built, so a failure while building leaves OUT untouched.
    estimate.WriteToXML(outputFileName(command.outputFile));

    std::vector<TXML_Estimate_Position *> positions;
    estimate.Chapters()->EnumPositions(positions);
    RunSummary summary;
    summary.filesWritten << command.outputFile;
    summary.count("chapters", QStringLiteral("разделов"), chapterCount(*estimate.Chapters()));
    summary.count("positions", QStringLiteral("позиций"), qsizetype(positions.size()));
    // An empty estimate is still written and the command succeeds; the summary only warns.
    if (positions.empty())
        summary.warnings << QStringLiteral("в файле «%1» нет ни одной позиции").arg(command.outputFile);
    console.summary(summary);
    return 0;
}

// The positions of the estimate that the conversion did not take (converted[i] false), by reason.
std::vector<RunSummary::LeftOut> leftOutPositions(const TXML_Estimate_Document &estimate, const std::vector<bool> &converted)
{
    std::vector<TXML_Estimate_Position *> positions;
    estimate.Chapters()->EnumPositions(positions);
    RunSummary::LeftOut noCode{QStringLiteral("withoutCode"), QStringLiteral("без шифра"), {}};
    RunSummary::LeftOut shortCode{QStringLiteral("shortCode"), QStringLiteral("шифр из менее чем трёх частей"), {}};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // A position without a true flag counts as left out, including one past the end of
        // converted when the callback never reported it.
        if (i < converted.size() && converted[i])
            continue;
        const QString code = VarToCleanStr(positions[i]->GetAttribute(PositionAttr::Code));
        const QString caption = VarToCleanStr(positions[i]->GetAttribute(PositionAttr::Caption));
        // Every left-out position that has a code is put under the short-code reason; these two
        // reasons are the only ones.
        if (code.isEmpty())
            noCode.items << QStringLiteral("позиция %1 «%2»").arg(i + 1).arg(caption);
        else
            shortCode.items << QStringLiteral("позиция %1 «%2», шифр «%3»").arg(i + 1).arg(caption, code);
    }
    std::vector<RunSummary::LeftOut> leftOut;
    // Only reasons with at least one position reach the summary, the no-code reason first.
    for (RunSummary::LeftOut *reason : {&noCode, &shortCode})
        if (!reason->items.isEmpty())
            leftOut.push_back(std::move(*reason));
    return leftOut;
}

int runToPriceBase(const EstimateCommand &command, const Console &console)
{
    const QString file = inputFileName(command.file);
    TXML_Estimate_Document &estimate = keptUntilExit<KeptDocuments>().estimate;
    console.step(QStringLiteral("чтение «%1»").arg(file));
    aboutFile(file, [&] { estimate.ReadFromXML(file); });
    std::vector<std::unique_ptr<TQv_Document>> &documents = keptUntilExit<KeptDocuments>().converted;
    std::vector<bool> converted;
    {
        // The block ends the progress display's lifetime before the summary is written.
        ProgressDisplay progress(console);
        // index runs from 1 to count, hence index - 1; the vector is sized from count on each
        // call, and the last position (index == count) marks the progress as final.
        estimate.SetOnPositionConvert([&](TXML_Estimate_Document *, int index, int count, bool &) {
            converted.resize(std::size_t(count));
            converted[std::size_t(index - 1)] = true;
            progress.show(QStringLiteral("Позиция %1 из %2").arg(index).arg(count), index == count);
        });
        console.step(QStringLiteral("перенос позиций в документы нормативной базы"));
        aboutFile(file, [&] { estimate.ConvertToCommonFormat(documents, command.baseDataType); });
    }
    RunSummary summary;
    summary.leftOutLabel = QStringLiteral("не перенесено позиций");
    summary.leftOut = leftOutPositions(estimate, converted);
    if (documents.empty()) {
        // Nothing to write is a failure; what was left out says why.
        console.summary(summary);
        throw Exception(QStringLiteral("В смете «%1» нет позиций с шифром из трёх и более частей; файлы не записаны").arg(file));
    }

    QStringList names;
    for (const auto &document : documents)
        names << document->AttributeText(BaseDocumentAttr::TypeName) + document->AttributeText(BaseDocumentAttr::Number);
    const QDir dir(command.outputDir);
    std::vector<FileToSave> files;
    ItemCounts total;
    const QStringList fileNames = uniqueSafeFileNames(names);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const QString path = dir.filePath(fileNames[int(i)] + QStringLiteral(".xml"));
        // Every target path is checked against the input file before any file is written.
        checkOutputIsNoInput(QStringLiteral("--out-dir"), path, {command.file});
        TQv_Document *document = documents[i].get();
        total += countDocument(*document);
        // Streamed: a document of a large estimate is not built a second time as a DOM tree.
        files.push_back({path, [document](QIODevice &out) { out.write(document->WriteToBytes(false, true)); }});
        summary.filesWritten << path;
    }
    console.step(QStringLiteral("запись в папку «%1»").arg(command.outputDir));
    makeFolder(command.outputDir);
    saveFilesWhole(files);
    // The written paths go to stdout, one per line, only after saveFilesWhole has returned; the
    // counts are added to the summary afterwards.
    printTo(stdout, summary.filesWritten.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    addCounts(summary, total);
    console.summary(summary);
    return 0;
}

} // namespace

int runEstimateCommand(const EstimateCommand &command)
{
    const Console console(command.verbosity);
    // Any kind other than FromPriceBase is run as ToPriceBase, Help included, so a Help command
    // has to be answered before this is called.
    if (command.kind == EstimateCommand::FromPriceBase)
        return runFromPriceBase(command, console);
    return runToPriceBase(command, console);
}
