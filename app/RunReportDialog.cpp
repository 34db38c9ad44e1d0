/*
 * The report shown after an export wrote its file: the file's label, the counts, a warning when
 * the run was stopped, optional lists of skipped rows and unread cells, a hidden label for a
 * failure to open the folder, and the buttons. The constructor collects the width each part wants;
 * fitToWidth caps it at most of the screen, pins the file label to it with break points inserted,
 * and fitHeight sizes the dialog for that width. countText formats every number the Russian way,
 * and summaryText builds the one-line status text from the same summary.
 */
#include "RunReportDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Room the window manager's title bar takes beside the title (icon and buttons).
constexpr int titleBarRoom = 160;
// Room beside a text in a list's cell or a text box.
constexpr int cellPadding = 24;

// text with zero-width spaces where a part between break opportunities (a file name without spaces,
// say) is wider than width, so that a word-wrapped label breaks it there instead of cutting it off.
QString breakableText(const QString &text, const QFont &font, int width)
{
    // The text is laid out at the given width with breaks anywhere; every line that ends mid-word
    // (the character before the cut is neither a space nor a path separator, and the line is not
    // the last) gets a zero-width space at its end, so a path too long for the label breaks there.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> cuts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // end below the text's size leaves out the last line; a line ending after a space or a
        // separator already breaks there by itself.
        if (end < text.size() && !text[end - 1].isSpace() && text[end - 1] != u'/' && text[end - 1] != u'\\')
            cuts << end;
    }
    layout.endLayout();
    QString result = text;
    // Inserting from the last cut backwards keeps the earlier offsets valid after each insertion.
    for (qsizetype i = cuts.size() - 1; i >= 0; --i)
        result.insert(cuts[i], QChar(0x200B));
    return result;
}

// The widest of the lines in pixels, 0 for an empty list.
int widestLine(const QFontMetrics &metrics, const QStringList &lines)
{
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

RunReportDialog::RunReportDialog(const QString &fileName, const ExportSummary &summary, const QStringList &cellMessages,
                                 const std::vector<SkippedRow> &skippedRows, QWidget *parent)
    : QDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("dlgRunReport"));
    setWindowTitle(summary.stopped ? QStringLiteral("Экспорт остановлен") : QStringLiteral("Экспорт выполнен"));
    auto *layout = new QVBoxLayout(this);

    // Selectable and word-wrapped so a long path can be copied and does not widen the dialog past
    // the screen.
    m_file = new QLabel(QStringLiteral("Записан файл «%1»").arg(QDir::toNativeSeparators(fileName)), this);
    m_file->setObjectName(QStringLiteral("lblFile"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_file->setWordWrap(true);
    layout->addWidget(m_file);

    auto *counts = new QFormLayout;
    // Each count goes into the form as a caption and a named label, the name letting the labels be
    // found by object name.
    auto addCount = [this, counts](const QString &caption, const QString &name, const QString &value) {
        auto *label = new QLabel(value, this);
        label->setObjectName(name);
        counts->addRow(caption, label);
    };
    addCount(QStringLiteral("Разделов:"), QStringLiteral("lblChapters"), countText(summary.chapters));
    addCount(QStringLiteral("Заголовков:"), QStringLiteral("lblHeaders"), countText(summary.headers));
    addCount(QStringLiteral("Позиций:"), QStringLiteral("lblPositions"), countText(summary.positions));
    addCount(QStringLiteral("Ресурсных строк:"), QStringLiteral("lblResourceLines"), countText(summary.resourceLines));
    addCount(QStringLiteral("Пропущено строк:"), QStringLiteral("lblSkipped"),
             QStringLiteral("%1 (и пустых %2)").arg(countText(summary.rowsSkipped), countText(summary.rowsEmpty)));
    layout->addLayout(counts);

    if (summary.stopped) {
        // Shown only for a stopped run: the row it stopped at and the sheet's row count, in
        // warning colour.
        auto *partial = new QLabel(QStringLiteral("Выполнение остановлено на строке %1 из %2: файл неполный, строк "
                                                  "после неё в нём нет.")
                                       .arg(countText(summary.stoppedAfterRow), countText(summary.rowCount)),
                                   this);
        partial->setObjectName(QStringLiteral("lblPartial"));
        partial->setWordWrap(true);
        partial->setStyleSheet(QStringLiteral("color: #a04000;"));
        layout->addWidget(partial);
    }

    // The label lays its text out in fractions of a pixel.
    int wanted = int(std::ceil(QFontMetricsF(m_file->font()).horizontalAdvance(m_file->text()))) + 1;
    // The wanted width starts from the file label's width, and each list added raises it to what
    // that list needs.
    if (!skippedRows.empty())
        wanted = std::max(wanted, addSkippedRows(*layout, skippedRows));
    if (!cellMessages.isEmpty())
        wanted = std::max(wanted, addCellMessages(*layout, cellMessages));

    // Hidden until openFolder fails; it is laid out now so that showing it only needs a new
    // height.
    m_openFolderFailed = new QLabel(this);
    m_openFolderFailed->setObjectName(QStringLiteral("lblOpenFolderFailed"));
    m_openFolderFailed->setWordWrap(true);
    m_openFolderFailed->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_openFolderFailed->hide();
    layout->addWidget(m_openFolderFailed);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The window speaks Russian whatever the system's language (Qt's own texts follow the latter).
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Закрыть"));
    close->setDefault(true);
    close->setFocus();
    // Not auto-default, so Enter keeps pressing "Закрыть", which is the default button.
    QPushButton *openFolder = buttons->addButton(QStringLiteral("Открыть папку"), QDialogButtonBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    openFolder->setAutoDefault(false);
    connect(openFolder, &QPushButton::clicked, this, &RunReportDialog::openFolder);
    // The Close button has the reject role, so it closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    QFont titleFont = font();
    titleFont.setBold(true);
    // The bold title plus the title bar's room, so the window manager does not cut the title
    // short.
    wanted = std::max(wanted, QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + titleBarRoom);
    fitToWidth(wanted);
}

int RunReportDialog::addSkippedRows(QVBoxLayout &layout, const std::vector<SkippedRow> &skippedRows)
{
    // Adds the caption and a two-column list of the skipped rows, and returns the width the list
    // needs; the constructor calls it only with a non-empty list.
    layout.addWidget(new QLabel(QStringLiteral("Пропущенные строки с данными (щелчок показывает строку в просмотре):"), this));
    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("lstSkippedRows"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Причина")});
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(skippedRows.size()));
    QStringList reasons;
    for (const SkippedRow &row : skippedRows) {
        // The row number is also stored as an int under Qt::UserRole, which the click handler
        // reads back.
        auto *item = new QTreeWidgetItem({QString::number(row.rowNumber), skipReasonText(row.reason)});
        item->setData(0, Qt::UserRole, row.rowNumber);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // Each distinct reason text is kept once, for measuring the reason column's width.
        if (!reasons.contains(item->text(1)))
            reasons << item->text(1);
        items << item;
    }
    list->addTopLevelItems(items);
    // currentItemChanged follows the keyboard as well as clicks; a null item emits nothing.
    connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            Q_EMIT rowChosen(item->data(0, Qt::UserRole).toInt());
    });
    layout.addWidget(list, 1);

    const QFontMetrics metrics(list->font());
    // The number column is as wide as the wider of its header and the last row's number, plus
    // padding.
    const int numberWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Строка")),
                                     metrics.horizontalAdvance(QString::number(skippedRows.back().rowNumber))) + cellPadding;
    list->setColumnWidth(0, numberWidth);
    // A few rows take only the room they need; a long list scrolls.
    constexpr int rowsShownWhole = 8;
    // Up to eight rows, the list's height is capped at header, rows, frames and a horizontal
    // scroll bar's room: with a 24 px header, 3 rows of 20 px, a 1 px frame and a 16 px bar, 24 +
    // 60 + 2 + 16 = 102 px.
    if (skippedRows.size() <= rowsShownWhole) {
        list->setMaximumHeight(list->header()->sizeHint().height() + int(skippedRows.size()) * list->sizeHintForRow(0) +
                               2 * list->frameWidth() + list->horizontalScrollBar()->sizeHint().height());
    }
    // The number column, the widest reason, padding, both frame sides and a vertical scroll bar,
    // so that no reason is cut off.
    return numberWidth + widestLine(metrics, reasons) + cellPadding + 2 * list->frameWidth() +
           list->verticalScrollBar()->sizeHint().width();
}

// Adds the count caption and a read-only box with the messages, one per line, and returns the
// width that shows the widest message unwrapped.
int RunReportDialog::addCellMessages(QVBoxLayout &layout, const QStringList &cellMessages)
{
    layout.addWidget(new QLabel(QStringLiteral("Не прочитаны ячейки (%1):").arg(countText(cellMessages.size())), this));
    auto *messages = new QPlainTextEdit(cellMessages.join(QLatin1Char('\n')), this);
    messages->setObjectName(QStringLiteral("txtCellMessages"));
    messages->setReadOnly(true);
    // A message longer than the dialog can be wide wraps rather than hiding its end.
    messages->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messages->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.addWidget(messages, 1);
    // The widest message plus frames, the document margin on both sides (rounded up), a vertical
    // scroll bar and padding.
    return widestLine(QFontMetrics(messages->font()), cellMessages) + 2 * messages->frameWidth() +
           int(std::ceil(2 * messages->document()->documentMargin())) + messages->verticalScrollBar()->sizeHint().width() +
           cellPadding;
}

void RunReportDialog::fitToWidth(int wanted)
{
    // The file's label sets the width of the dialog: the widest text, within most of the screen.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    // The layout's margins come off the screen width, because the label's width excludes them.
    const QMargins margins = layout()->contentsMargins();
    // Nine tenths of the screen's available width minus the margins: on 1920 px with 11 px
    // margins, 1728 − 22 = 1706 px.
    const int widest = screen->availableGeometry().width() * 9 / 10 - margins.left() - margins.right();
    const int width = std::min(wanted, widest);
    // The label's minimum width is what makes the dialog at least this wide.
    m_file->setMinimumWidth(width);
    // Break points are put in for the same width the label is pinned to, so its lines break where
    // the layout cut them.
    m_file->setText(breakableText(m_file->text(), m_file->font(), width));
    // The dialog takes the wider of its two size hints, both of which now include the label's
    // minimum width.
    fitHeight(std::max(sizeHint().width(), minimumSizeHint().width()));
}

void RunReportDialog::fitHeight(int width)
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    // Word-wrapped labels make the height depend on the width, so the height for that width is
    // asked for when the layout has one.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
    // The height is capped at nine tenths of the screen's available height; the stretched lists
    // take what is left.
    resize(width, std::min(height, screen->availableGeometry().height() * 9 / 10));
}

void RunReportDialog::openFolder()
{
    // The folder holding the written file, opened in the desktop's file manager.
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    m_openFolderFailed->setText(QStringLiteral("Не удалось открыть папку «%1»: не запускается файловый менеджер")
                                    .arg(QDir::toNativeSeparators(folder)));
    m_openFolderFailed->show();
    // The failure label has just appeared, so the height is fitted again at the current width.
    fitHeight(width());
}

QString RunReportDialog::countText(long long count)
{
    // A fixed Russian locale groups the digits whatever the system's language, so 12345 comes out
    // as "12 345".
    return QLocale(QLocale::Russian, QLocale::Russia).toString(count);
}

QString RunReportDialog::summaryText(const QString &fileName, const ExportSummary &summary)
{
    // The status line's text: the file and every count, with the stop row and row count added only
    // for a stopped run.
    QString text = QStringLiteral("Записан файл «%1»: разделов %2, заголовков %3, позиций %4, ресурсных строк %5, "
                                  "пропущено строк %6")
                       .arg(QDir::toNativeSeparators(fileName), countText(summary.chapters), countText(summary.headers),
                            countText(summary.positions), countText(summary.resourceLines),
                            countText(summary.rowsSkipped));
    if (summary.stopped)
        text += QStringLiteral(" (остановлено на строке %1 из %2: файл неполный)")
                    .arg(countText(summary.stoppedAfterRow), countText(summary.rowCount));
    return text;
}
