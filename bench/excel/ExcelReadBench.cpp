// Reads a generated bill of quantities with ReadSheetEx(…, true, true), as the export does, and sets
// the time against the floor of inflating the workbook's sheet and shared strings with unzip.
//
//   excel_read_bench [--default-heap] [work folder] [rows]   (defaults: /tmp/specexport-bench, 100000)
//
// Like the command line, the bench runs on glibc's huge-page heap (it restarts itself with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1): on virtual machines where every page fault is dear, the
// default heap spends more time faulting in fresh pages than reading. --default-heap keeps the default.
//
// The workbooks are written by a child process of this program (so that the writer's memory does not
// count in this process's peak) and kept in the work folder for the next run. The .xls workbook of
// 60 000 rows is converted from a generated .xlsx by soffice when it is installed; otherwise that part
// is skipped with a message.

#include "ExcelReader.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "Exception.h"
#include "WorkbookData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

constexpr int columnCount = 17;

// Writes the bill of quantities: a merged title, column captions, then chapters of positions with a
// merged header row now and then; texts come from small pools, as in real estimates.
int generate(const QString &fileName, int rows)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Смета");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");

    const char *works[] = {"Разработка грунта в отвал экскаваторами", "Устройство бетонной подготовки",
                           "Устройство фундаментов", "Кладка стен из кирпича", "Монтаж плит перекрытий",
                           "Устройство кровли из наплавляемых материалов", "Штукатурка поверхностей",
                           "Окраска водоэмульсионными составами", "Прокладка трубопроводов", "Монтаж светильников"};
    const char *extra[] = {"с погрузкой", "толщиной 100 мм", "вручную", "на высоте до 5 м", "в стесненных условиях"};
    const char *units[] = {"м3", "100 м3", "м2", "100 м2", "т", "шт", "м", "компл"};
    const char *notes[] = {"по проекту", "уточнить", "К=1,15", "см. ведомость"};

    worksheet_merge_range(sheet, 0, 0, 0, columnCount - 1, "Ведомость объёмов работ", bold);
    const char *captions[columnCount] = {"№", "Шифр", "Наименование", "Доп.", "Ед.", "Кол.", "Цена", "Сумма",
                                         "ОЗП", "ЭМ", "ЗПМ", "МАТ", "НР", "ТЗ", "ТЗМ", "Ресурс", "Примечание"};
    for (int c = 0; c < columnCount; ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), captions[c], bold);

    int chapter = 0, position = 0;
    char text[128];
    for (int r = 2; r < rows; ++r) {
        if ((r - 2) % 500 == 0) {
            ++chapter;
            std::snprintf(text, sizeof text, "Раздел %d. Работы по захватке %d", chapter, chapter);
            worksheet_write_string(sheet, lxw_row_t(r), 0, text, bold);
            continue;
        }
        if ((r - 2) % 100 == 50) {
            std::snprintf(text, sizeof text, "Подраздел %d.%d", chapter, (r - 2) % 500 / 100 + 1);
            worksheet_merge_range(sheet, lxw_row_t(r), 0, lxw_row_t(r), columnCount - 1, text, bold);
            continue;
        }
        ++position;
        const double quantity = 1 + (position * 37 % 1000) / 10.0;
        const double price = 10 + (position * 53 % 5000) / 4.0;
        worksheet_write_number(sheet, lxw_row_t(r), 0, position, nullptr);
        std::snprintf(text, sizeof text, "ФЕР%02d-%02d-%03d-%02d", position % 47 + 1, position % 13 + 1,
                      position % 211 + 1, position % 7 + 1);
        worksheet_write_string(sheet, lxw_row_t(r), 1, text, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 2, works[position % 10], nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 3, extra[position % 5], nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 4, units[position % 8], nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 5, quantity, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 6, price, money);
        worksheet_write_number(sheet, lxw_row_t(r), 7, quantity * price, money);
        for (int c = 8; c < 15; ++c)
            worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), price * (c - 7) / 31.0, money);
        worksheet_write_number(sheet, lxw_row_t(r), 15, quantity * 1.02, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 16, notes[position % 4], nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// CPU seconds (user and system) of this process's threads, or of its finished children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double wall = 1e300; // seconds
    double cpu = 1e300;  // CPU seconds: steadier than wall time on a busy machine
};

// The best of three runs; cpuOf is RUSAGE_SELF or RUSAGE_CHILDREN (for work done by a child process).
template <typename F>
Timing bestOfThree(F &&action, int cpuOf = RUSAGE_SELF)
{
    Timing best;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        const double cpuBefore = cpuSeconds(cpuOf);
        timer.start();
        action();
        best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e9);
        best.cpu = std::min(best.cpu, cpuSeconds(cpuOf) - cpuBefore);
    }
    return best;
}

bool runQuietly(const QString &program, const QStringList &arguments, int timeoutMs = 600000)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ensureGenerated(const QString &fileName, int rows)
{
    if (QFileInfo::exists(fileName))
        return true;
    std::printf("writing %s (%d rows)...\n", qPrintable(fileName), rows);
    std::fflush(stdout);
    return runQuietly(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate"), fileName, QString::number(rows)});
}

// Reads the sheet as the export does; returns the number of rows kept.
int readAsExport(const QString &fileName)
{
    TExcelBook book;
    book.SetFileName(fileName);
    book.ReadSheetEx(QStringLiteral("Смета"), true, true);
    return book.Sheets().Items(0)->Rows().Count();
}

} // namespace

int main(int argc, char **argv)
{
    const bool defaultHeap = argc > 1 && std::strcmp(argv[1], "--default-heap") == 0;
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (!defaultHeap && !(tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))) {
        const std::string value = tunables && *tunables ? std::string(tunables) + ":glibc.malloc.hugetlb=1"
                                                        : std::string("glibc.malloc.hugetlb=1");
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
        execv("/proc/self/exe", argv);
        // Without a restart the bench still runs, on the default heap.
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (defaultHeap)
        args.removeAt(1);
    if (args.size() == 4 && args[1] == QLatin1String("--generate"))
        return generate(args[2], args[3].toInt());
    tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("heap: %s\n", tunables && std::strstr(tunables, "glibc.malloc.hugetlb=1") ? "huge pages (glibc.malloc.hugetlb=1)"
                                                                                         : "glibc default");

    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("/tmp/specexport-bench");
    const int rows = args.size() > 2 ? args[2].toInt() : 100000;
    QDir().mkpath(folder);
    const QString xlsx = QDir(folder).filePath(QStringLiteral("boq-%1.xlsx").arg(rows));
    if (!ensureGenerated(xlsx, rows)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
        return 1;
    }

    try {
        std::printf("baseline peak memory: %.1f MB\n", peakMegabytes());
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        const Timing floor = unzip.isEmpty() ? Timing{0, 0} : bestOfThree([&] {
            runQuietly(unzip, {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml"),
                               QStringLiteral("xl/sharedStrings.xml")});
        }, RUSAGE_CHILDREN);
        size_t recorded = 0;
        const Timing readerAlone = bestOfThree([&] {
            auto reader = openWorkbookReader(xlsx);
            recorded = reader->readSheet(0)->rows.size();
        });
        int kept = 0;
        const Timing read = bestOfThree([&] { kept = readAsExport(xlsx); });
        const double peak = peakMegabytes();
        std::printf("xlsx %d rows x %d columns (%lld bytes)\n", rows, columnCount, QFileInfo(xlsx).size());
        std::printf("  unzip -p sheet1.xml sharedStrings.xml: %.3f s (CPU %.3f s)\n", floor.wall, floor.cpu);
        std::printf("  the reader alone (sheet records):     %.3f s (CPU %.3f s, %zu rows)\n", readerAlone.wall,
                    readerAlone.cpu, recorded);
        std::printf("  ReadSheetEx(..., true, true):         %.3f s (CPU %.3f s, %d rows kept)\n", read.wall, read.cpu, kept);
        if (floor.wall > 0)
            std::printf("  ratio to the floor:                   %.2f, in CPU time %.2f (goal <= 3)\n",
                        read.wall / floor.wall, read.cpu / floor.cpu);
        std::printf("  peak memory (whole process):          %.1f MB (goal < 400)\n", peak);

        // The export's pattern: the workbook stays open, and each row's cell A is asked for its merged area.
        QElapsedTimer timer;
        timer.start();
        TExcelBook book;
        book.SetFileName(xlsx);
        bool wasOpen = false;
        Variant workbook = book.Open(wasOpen);
        book.ReadSheetEx(QStringLiteral("Смета"), true, true);
        long long mergedRows = 0;
        const TExcelRows &modelRows = book.Sheets().Items(0)->Rows();
        for (int i = 0; i < modelRows.Count(); ++i) {
            if (MergeAreaCellCount(workbook, QStringLiteral("Смета"), modelRows.Items(i)->RowIndex(), 1) != 1)
                ++mergedRows;
        }
        book.Close(workbook);
        std::printf("  open + ReadSheetEx + merge question per row: %.3f s (%lld merged rows), peak %.1f MB\n",
                    timer.nsecsElapsed() / 1e9, mergedRows, peakMegabytes());

        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString xls = QDir(folder).filePath(QStringLiteral("boq-60000.xls"));
        if (!QFileInfo::exists(xls) && soffice.isEmpty()) {
            std::printf("xls: skipped, soffice is not installed to convert a generated workbook\n");
            return 0;
        }
        if (!QFileInfo::exists(xls)) {
            const QString source = QDir(folder).filePath(QStringLiteral("boq-60000.xlsx"));
            if (!ensureGenerated(source, 60000))
                return 1;
            std::printf("converting %s with soffice...\n", qPrintable(source));
            std::fflush(stdout);
            runQuietly(soffice, {QStringLiteral("--headless"),
                                 QStringLiteral("-env:UserInstallation=file://%1/soffice-profile").arg(QDir(folder).absolutePath()),
                                 QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                                 QStringLiteral("--outdir"), folder, source}, 1800000);
            if (!QFileInfo::exists(xls)) {
                std::printf("xls: skipped, soffice did not convert the workbook\n");
                return 0;
            }
        }
        const Timing xlsRead = bestOfThree([&] { kept = readAsExport(xls); });
        std::printf("xls 60000 rows x %d columns (%lld bytes)\n", columnCount, QFileInfo(xls).size());
        std::printf("  ReadSheetEx(..., true, true):         %.3f s (CPU %.3f s, %d rows kept)\n", xlsRead.wall, xlsRead.cpu, kept);
        std::printf("  peak memory (whole process):          %.1f MB\n", peakMegabytes());
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
