#include "EstimateCommands.h"

#include "CliOutput.h"
#include "CommandLine.h"
#include "Exception.h"
#include "FileNames.h"
#include "KeptUntilExit.h"
#include "QvClasses_v2.h"
#include "QvEstimateClasses.h"
#include "SaveFileSet.h"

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

int runFromPriceBase(const EstimateCommand &command)
{
    const QString output = comparablePath(command.outputFile);
    if (comparablePath(command.file) == output || (!command.workKinds.isEmpty() && comparablePath(command.workKinds) == output))
        throw UsageError(QStringLiteral("--out: файл %1 читается этой же командой и не может быть перезаписан").arg(command.outputFile));
    if (!command.workKinds.isEmpty() && !QFileInfo(command.workKinds).isFile())
        throw UsageError(QStringLiteral("--work-kinds: файл %1 не найден").arg(command.workKinds));

    TQv_Document &source = keptUntilExit<KeptDocuments>().source;
    source.ReadFromXML(command.file, false, false, false, false);
    if (source.GetDocumentType() != xdtBaseData)
        throw Exception(QStringLiteral("Файл %1 не является документом данных нормативной базы").arg(command.file));
    const int zones = std::max(1, source.Zones()->ItemsCount());
    if (command.zone >= zones)
        throw Exception(QStringLiteral("В файле %1 нет зоны %2: зон %3, номера начинаются с 0")
                            .arg(command.file)
                            .arg(command.zone)
                            .arg(zones));

    TXML_Estimate_Document &estimate = keptUntilExit<KeptDocuments>().estimate;
    estimate.ReadFromCommonFormat(&source, command.basePriceLevel, command.zone, command.workKinds);
    estimate.WriteToXML(command.outputFile, commandRegional(command.decimalSeparator));
    return 0;
}

int runToPriceBase(const EstimateCommand &command)
{
    if (!QFileInfo(command.outputDir).isDir())
        throw UsageError(QStringLiteral("--out-dir: папка %1 не найдена").arg(command.outputDir));

    const RegionalSettings regional = commandRegional(command.decimalSeparator);
    TXML_Estimate_Document &estimate = keptUntilExit<KeptDocuments>().estimate;
    estimate.ReadFromXML(command.file);
    std::vector<std::unique_ptr<TQv_Document>> &documents = keptUntilExit<KeptDocuments>().converted;
    {
        ProgressDisplay progress;
        estimate.SetOnPositionConvert([&progress](TXML_Estimate_Document *, int index, int count, bool &) {
            progress.show(QStringLiteral("Позиция %1 из %2").arg(index).arg(count), index == count);
        });
        estimate.ConvertToCommonFormat(documents, command.baseDataType, regional);
    }
    if (documents.empty()) {
        printTo(stderr, QStringLiteral("specexport-cli: в смете %1 нет позиций с шифром из трёх и более частей; файлы не записаны\n")
                            .arg(command.file));
        return 0;
    }

    QStringList names;
    for (const auto &document : documents)
        names << document->AttributeText(BaseDocumentAttr::TypeName) + document->AttributeText(BaseDocumentAttr::Number);
    const QDir dir(command.outputDir);
    const QString input = comparablePath(command.file);
    std::vector<FileToSave> files;
    QStringList written;
    const QStringList fileNames = uniqueSafeFileNames(names);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const QString path = dir.filePath(fileNames[int(i)] + QStringLiteral(".xml"));
        if (comparablePath(path) == input)
            throw UsageError(QStringLiteral("--out-dir: файл %1 читается этой же командой и не может быть перезаписан").arg(path));
        TQv_Document *document = documents[i].get();
        // Streamed: a document of a large estimate is not built a second time as a DOM tree.
        files.push_back({path, [document, &regional](QIODevice &out) { out.write(document->WriteToBytes(false, true, regional)); }});
        written << path;
    }
    saveFilesWhole(files);
    printTo(stdout, written.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return 0;
}

} // namespace

int runEstimateCommand(const EstimateCommand &command)
{
    if (command.kind == EstimateCommand::FromPriceBase)
        return runFromPriceBase(command);
    return runToPriceBase(command);
}
