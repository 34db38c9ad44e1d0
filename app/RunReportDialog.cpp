#include "RunReportDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

RunReportDialog::RunReportDialog(const QString &fileName, const ExportSummary &summary,
                                   const QStringList &cellMessages, QWidget *parent)
    : QDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("dlgRunReport"));
    setWindowTitle(summary.stopped ? QStringLiteral("Экспорт остановлен") : QStringLiteral("Экспорт выполнен"));
    auto *layout = new QVBoxLayout(this);

    auto *file = new QLabel(QStringLiteral("Записан файл %1").arg(QDir::toNativeSeparators(fileName)), this);
    file->setObjectName(QStringLiteral("lblFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setWordWrap(true);
    layout->addWidget(file);

    auto *counts = new QFormLayout;
    auto addCount = [this, counts](const QString &caption, const QString &name, const QString &value) {
        auto *label = new QLabel(value, this);
        label->setObjectName(name);
        counts->addRow(caption, label);
    };
    addCount(QStringLiteral("Разделов:"), QStringLiteral("lblChapters"), QString::number(summary.chapters));
    addCount(QStringLiteral("Заголовков:"), QStringLiteral("lblHeaders"), QString::number(summary.headers));
    addCount(QStringLiteral("Позиций:"), QStringLiteral("lblPositions"), QString::number(summary.positions));
    addCount(QStringLiteral("Ресурсных строк:"), QStringLiteral("lblResourceLines"), QString::number(summary.resourceLines));
    addCount(QStringLiteral("Пропущено строк:"), QStringLiteral("lblSkipped"),
             QStringLiteral("%1 (и пустых %2)").arg(summary.rowsSkipped).arg(summary.rowsEmpty));
    layout->addLayout(counts);

    if (summary.stopped) {
        auto *partial = new QLabel(QStringLiteral("Выполнение прервано командой «Стоп»: файл неполный, в нём только "
                                                  "строки, прочитанные до остановки."), this);
        partial->setObjectName(QStringLiteral("lblPartial"));
        partial->setWordWrap(true);
        partial->setStyleSheet(QStringLiteral("color: #a04000;"));
        layout->addWidget(partial);
    }
    if (!cellMessages.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Не прочитаны ячейки (%1):").arg(cellMessages.size()), this));
        auto *messages = new QPlainTextEdit(cellMessages.join(QLatin1Char('\n')), this);
        messages->setObjectName(QStringLiteral("txtCellMessages"));
        messages->setReadOnly(true);
        messages->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(messages);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *openFolder = buttons->addButton(QStringLiteral("Открыть папку"), QDialogButtonBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    connect(openFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_fileName).absolutePath()));
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString RunReportDialog::summaryText(const QString &fileName, const ExportSummary &summary)
{
    QString text = QStringLiteral("Записан файл %1: разделов %2, заголовков %3, позиций %4, ресурсных строк %5, "
                                  "пропущено строк %6")
                       .arg(QDir::toNativeSeparators(fileName))
                       .arg(summary.chapters)
                       .arg(summary.headers)
                       .arg(summary.positions)
                       .arg(summary.resourceLines)
                       .arg(summary.rowsSkipped);
    if (summary.stopped)
        text += QStringLiteral(" (остановлено: файл неполный)");
    return text;
}
