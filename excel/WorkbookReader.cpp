// glib headers use the word "signals", which Qt defines as a macro: they come first.
#include <gsf/gsf.h>

#include "WorkbookData.h"

#include "Exception.h"
#include "XlsxReader.h"

#if __has_include("XlsReader.h")
#include "XlsReader.h"
#define SPECEXPORT_HAS_XLS_READER 1
#endif

#include <QFile>
#include <QFileInfo>

namespace {

// The four bytes that open a zip archive (an .xlsx package). A head shorter than four bytes fails
// startsWith and falls through to the last throw.
const char zipSignature[] = "PK\x03\x04";
const char compoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Whether a compound file is an encrypted package (a password-protected .xlsx): those keep the real
// workbook in the stream "EncryptedPackage" beside "EncryptionInfo".
bool isEncryptedPackage(const QString &fileName)
{
    // A function-local static runs gsf_init exactly once, on the first call, before any gsf object
    // is created.
    static const bool initialised = [] { gsf_init(); return true; }();
    Q_UNUSED(initialised);
    QByteArray path = QFile::encodeName(fileName);
    // When gsf cannot open the file, it is reported as not encrypted and left to the .xls reader
    // to reject.
    GsfInput *input = gsf_input_stdio_new(path.constData(), nullptr);
    if (!input)
        return false;
    bool encrypted = false;
    if (GsfInfile *infile = gsf_infile_msole_new(input, nullptr)) {
        GsfInput *info = gsf_infile_child_by_name(infile, "EncryptionInfo");
        GsfInput *package = gsf_infile_child_by_name(infile, "EncryptedPackage");
        // Either stream alone is enough to treat the file as encrypted.
        encrypted = info || package;
        if (info)
            g_object_unref(info);
        if (package)
            g_object_unref(package);
        g_object_unref(infile);
    }
    g_object_unref(input);
    return encrypted;
}

} // namespace

// The reader is chosen by the first eight bytes, not by the file's extension.
std::unique_ptr<WorkbookReader> openWorkbookReader(const QString &fileName)
{
    QFileInfo info(fileName);
    if (!info.exists())
        throw Exception(QStringLiteral("Файл %1 не найден").arg(fileName));
    QFile file(fileName);
    // A directory is refused here, with the same message as a file that cannot be opened.
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    const QByteArray head = file.read(8);
    file.close();

    if (head.startsWith(QByteArray(zipSignature, 4)))
        return std::make_unique<XlsxReader>(fileName);
    if (head == QByteArray(compoundSignature, 8)) {
        // An encrypted .xlsx also carries the compound signature, so it has to be caught before it
        // reaches the .xls reader.
        if (isEncryptedPackage(fileName))
            throw Exception(QStringLiteral("Книга %1 защищена паролем; снимите защиту и сохраните книгу заново").arg(fileName));
#ifdef SPECEXPORT_HAS_XLS_READER
        return std::make_unique<XlsReader>(fileName);
#else
        throw Exception(QStringLiteral("Чтение книг Excel 97-2003 (%1) пока не поддерживается").arg(fileName));
#endif
    }
    throw Exception(QStringLiteral("Файл %1 не является книгой Excel (.xlsx или .xls)").arg(fileName));
}
