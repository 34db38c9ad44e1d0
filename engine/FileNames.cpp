/*
 * Turns text the user gives into file names and checks the places those names point to. It
 * unquotes field text, derives the default .xml name beside the workbook, probes a folder with a
 * temporary file, gives a comparable form of a name and makes missing folders. The functions keep
 * no state; checkOutputFolderWritable uses folderTakesFiles for its second check.
 */
#include "FileNames.h"

#include "Exception.h"
#include "SaveFile.h"
#include "SystemMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <filesystem>

QString fileNameFromField(const QString &text)
{
    QString name = text.trimmed();
    if (name.size() >= 2) {
        const QChar first = name.front();
        // Only a matching pair is dropped, so a name opened by one kind of quote and closed by the
        // other stays as typed.
        if ((first == u'"' || first == u'\'') && name.back() == first)
            name = name.mid(1, name.size() - 2).trimmed();
    }
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(name);
        if (url.isValid() && url.isLocalFile())
            return url.toLocalFile();
    }
    return name;
}

QString proposedOutputFileName(const QString &workbookFileName, const QString &sheetName)
{
    const QFileInfo workbook(workbookFileName);
    // completeBaseName drops only the last suffix: /d/smeta.v2.xlsx with sheet Лист1 gives
    // /d/smeta.v2_Лист1.xml.
    QString name = workbook.completeBaseName();
    if (!sheetName.isEmpty())
        name += QLatin1Char('_') + sheetName;
    for (QChar &c : name) {
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return QDir(workbook.absolutePath()).filePath(name + QStringLiteral(".xml"));
}

void checkOutputFolderWritable(const QString &fileName)
{
    if (outputTarget(fileName).inPlace)
        return;
    const QFileInfo file(fileName);
    // For a bare name such as out.xml the folder is ".", the current one.
    const QString folder = file.path();
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("Нельзя записать файл «%1»: папки «%2» нет").arg(fileName, folder));
    if (!folderTakesFiles(folder))
        throw Exception(QStringLiteral("Нельзя записать файл «%1»: папка «%2» закрыта для записи").arg(fileName, folder));
}

bool folderTakesFiles(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The XXXXXX part is filled with random characters, and the file is removed when probe goes
    // out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".specexport-XXXXXX")));
    return probe.open();
}

QString comparablePath(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A name that leads nowhere in the file tree (a pipe behind /dev/stdout) has no canonical form.
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void makeFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    // An existing folder is no error; when no error is reported yet the path is not a folder,
    // ENOTDIR supplies the reason.
    if (error || !QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("Не удалось создать папку «%1»: %2")
                            .arg(folder, systemErrorText(error ? error.value() : ENOTDIR)));
}
