#include "Main.h"

#include "ColumnRules.h"
#include "ColumnSetCommand.h"
#include "CommonUtils.h"
#include "Exception.h"
#include "ExcelMessages.h"
#include "FileNames.h"
#include "MainMenu.h"
#include "MappingProposal.h"
#include "PreviewModel.h"
#include "PreviewPane.h"
#include "ProblemsPanel.h"
#include "ProblemsWatcher.h"
#include "RunController.h"
#include "RunReportDialog.h"
#include "SheetHead.h"
#include "SheetList.h"
#include "SheetSnapshot.h"
#include "TypedKeys.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The width of the controls' column as designed; the preview takes the rest.
constexpr int controlsDesignWidth = 629;
constexpr int controlsDesignHeight = 510;

bool isWorkbookFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx");
}

} // namespace

TForm1::TForm1(const QString &settingsFileName, QWidget *parent)
    : TForm1(settingsFileName, &SheetSnapshot::read, parent)
{
}

TForm1::TForm1(const QString &settingsFileName, SheetCache::Reader sheetReader, QWidget *parent)
    : QMainWindow(parent), m_settings(settingsFileName), m_sheets(std::move(sheetReader))
{
    setWindowTitle(QStringLiteral("Экспорт спецификации из Excel в XML QV"));
    setObjectName(QStringLiteral("Form1"));
    Q_INIT_RESOURCE(specexport); // the resources live in a static library
    setWindowIcon(QIcon(QStringLiteral(":/icons/specexport.svg")));
    createMenu();
    createControls();
    createRunController();
    setTabOrderAsOnScreen();
    connectControls();
    setAcceptDrops(true);
    FormCreate();
    ActionList2Update();
}

TForm1::~TForm1() = default;

void TForm1::createMenu()
{
    m_undo = new QUndoStack(this);
    m_menu = new MainMenu(this, m_settings.window().recentFiles, m_settings.columnSets());
}

void TForm1::createControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlControls"));
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(createExcelParams(central));

    auto makeRadioGroup = [central](const QString &name, const QString &caption, const QStringList &items,
                                    QGroupBox *&group, QButtonGroup *&buttons) {
        group = new QGroupBox(caption, central);
        group->setObjectName(name);
        buttons = new QButtonGroup(group);
        auto *row = new QHBoxLayout(group);
        for (int i = 0; i < items.size(); ++i) {
            auto *button = new QRadioButton(items[i], group);
            button->setObjectName(name + QString::number(i));
            buttons->addButton(button, i);
            row->addWidget(button, 1);
        }
        buttons->button(0)->setChecked(true);
    };
    makeRadioGroup(QStringLiteral("grbPriceLevel"), QStringLiteral("Уровень цен позиций"),
                   {QStringLiteral("текущие"), QStringLiteral("2001"), QStringLiteral("1984")}, grbPriceLevel,
                   priceLevelButtons);
    makeRadioGroup(QStringLiteral("grbDataType"), QStringLiteral("Тип данных документа"),
                   {QStringLiteral("расценки"), QStringLiteral("машины и механизмы"), QStringLiteral("материалы")},
                   grbDataType, dataTypeButtons);
    layout->addWidget(grbPriceLevel);
    layout->addWidget(grbDataType);

    // The column grid scrolls when the window is too low for it (a small screen at a large scale), so
    // that the window never has to be taller than the screen.
    auto *columnsScroll = new QScrollArea(central);
    columnsScroll->setObjectName(QStringLiteral("scrColumns"));
    columnsScroll->setWidgetResizable(true);
    columnsScroll->setFrameShape(QFrame::NoFrame);
    columnsScroll->setFocusPolicy(Qt::NoFocus);
    columnsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grbColumns = new ColumnGrid(ColumnNumbers, columnsScroll);
    columnsScroll->setWidget(grbColumns);
    columnsScroll->setMinimumHeight(90);
    layout->addWidget(columnsScroll, 1);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    // The preview beside the controls: what each row of the chosen sheet becomes.
    m_previewPane = new PreviewPane(*grbColumns, m_sheetLoader, this);
    m_previewPane->setRequestSource([this] { return currentRequest(); });
    // Above it, what looks wrong under the settings, checked on a worker shortly after each change.
    m_problemsPanel = new ProblemsPanel(this);
    m_problemsWatcher = new ProblemsWatcher(this);
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(30);
    auto *previewSide = new QSplitter(Qt::Vertical, this);
    previewSide->setObjectName(QStringLiteral("splPreview"));
    previewSide->addWidget(m_problemsPanel);
    previewSide->addWidget(m_previewPane);
    previewSide->setStretchFactor(0, 0);
    previewSide->setStretchFactor(1, 1);
    previewSide->setSizes({150, controlsDesignHeight - 150});

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    splitter->addWidget(central);
    splitter->addWidget(previewSide);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({controlsDesignWidth, PreviewPane::designWidth});
    setCentralWidget(splitter);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusBar->hide();

    m_workbookWatcher = new QFileSystemWatcher(this);
}

QGroupBox *TForm1::createExcelParams(QWidget *parent)
{
    grbExcelParams = new QGroupBox(QStringLiteral("Параметры книги Excel"), parent);
    grbExcelParams->setObjectName(QStringLiteral("grbExcelParams"));
    grbExcelParams->setFixedHeight(150);
    auto *excelLayout = new QGridLayout(grbExcelParams);
    Edit1 = new QLineEdit(grbExcelParams);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *openButton = new QToolButton(grbExcelParams);
    openButton->setObjectName(QStringLiteral("btnOpenFiles"));
    openButton->setDefaultAction(m_menu->actOpenFiles);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ComboBox1 = new QComboBox(grbExcelParams);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    btnDetectColumns = new QToolButton(grbExcelParams);
    btnDetectColumns->setObjectName(QStringLiteral("btnDetectColumns"));
    btnDetectColumns->setDefaultAction(m_menu->actDetectColumns);
    // A row-number field and its up-down, starting at the range's low end.
    auto makeRowField = [this](const QString &name, int minimum, int maximum, QLineEdit *&field, TUpDown *&upDown) {
        field = new QLineEdit(QString::number(minimum), grbExcelParams);
        field->setObjectName(QStringLiteral("ed") + name);
        field->setFixedWidth(60);
        field->installEventFilter(this);
        upDown = new TUpDown(grbExcelParams);
        upDown->setObjectName(QStringLiteral("ud") + name);
        upDown->setRange(minimum, maximum);
        upDown->setPosition(minimum);
    };
    makeRowField(QStringLiteral("FirstRow"), 1, 32767, edFirstRow, udFirstRow);
    makeRowField(QStringLiteral("LastRow"), 0, 1048576, edLastRow, udLastRow);
    edLastRow->setToolTip(QStringLiteral("0 — до конца листа"));
    chbIncludeResource = new QCheckBox(QStringLiteral("ресурсная часть в расценках"), grbExcelParams);
    chbIncludeResource->setObjectName(QStringLiteral("chbIncludeResource"));
    chbSkipTotals = new QCheckBox(QStringLiteral("пропускать итоги и подписи"), grbExcelParams);
    chbSkipTotals->setObjectName(QStringLiteral("chbSkipTotals"));
    chbSkipTotals->setToolTip(QStringLiteral("Строки без шифра, единицы и количества, начинающиеся с «Итого», «Всего», "
                                             "«Итог», «Составил», «Проверил», «Сдал» или «Принял», не выгружаются"));

    excelLayout->addWidget(new QLabel(QStringLiteral("Файл"), grbExcelParams), 0, 0);
    excelLayout->addWidget(Edit1, 0, 1, 1, 3);
    excelLayout->addWidget(openButton, 0, 4);
    excelLayout->addWidget(new QLabel(QStringLiteral("Лист"), grbExcelParams), 1, 0);
    excelLayout->addWidget(ComboBox1, 1, 1, 1, 3);
    excelLayout->addWidget(btnDetectColumns, 1, 4);
    auto addRowNumber = [&](const QString &caption, QLineEdit *field, TUpDown *upDown, int line) {
        auto *box = new QHBoxLayout;
        box->addStretch();
        box->addWidget(new QLabel(caption, grbExcelParams));
        box->addWidget(field);
        box->addWidget(upDown);
        excelLayout->addLayout(box, line, 2, 1, 3);
    };
    excelLayout->addWidget(chbIncludeResource, 2, 0, 1, 2);
    addRowNumber(QStringLiteral("Номер первой строки данных"), edFirstRow, udFirstRow, 2);
    excelLayout->addWidget(chbSkipTotals, 3, 0, 1, 2);
    addRowNumber(QStringLiteral("Номер последней строки данных"), edLastRow, udLastRow, 3);
    excelLayout->setColumnStretch(1, 1);
    return grbExcelParams;
}

void TForm1::createRunController()
{
    m_run = new RunController(ProcessFlag, m_sheetLoader, ProgressBar1, StatusBar, this);
}

// Tab moves as the eye reads: the workbook fields, the two radio groups, the column grid down each of
// its three columns (check box, then letter), then the problems list and the preview below it.
void TForm1::setTabOrderAsOnScreen()
{
    QList<QWidget *> chain{Edit1, findChild<QToolButton *>(QStringLiteral("btnOpenFiles")), ComboBox1, btnDetectColumns,
                           chbIncludeResource, edFirstRow, chbSkipTotals, edLastRow};
    for (QButtonGroup *group : {priceLevelButtons, dataTypeButtons}) {
        for (QAbstractButton *button : group->buttons())
            chain << button;
    }
    chain << grbColumns->tabChain() << m_problemsPanel->list() << m_previewPane->table();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::connectControls()
{
    // The commands.
    connect(m_menu->actOpenFiles, &QAction::triggered, this, &TForm1::actOpenFilesExecute);
    connect(m_menu->actExecute, &QAction::triggered, this, &TForm1::actExecuteExecute);
    connect(m_menu->actStop, &QAction::triggered, this, &TForm1::actStopExecute);
    connect(m_menu, &MainMenu::recentFileChosen, Edit1, &QLineEdit::setText);
    connect(m_menu->actUndo, &QAction::triggered, this, [this] {
        if (!ProcessFlag)
            m_undo->undo();
    });
    connect(m_menu->actRedo, &QAction::triggered, this, [this] {
        if (!ProcessFlag)
            m_undo->redo();
    });
    connect(m_undo, &QUndoStack::indexChanged, this, &TForm1::ActionList2Update);
    connect(m_undo, &QUndoStack::cleanChanged, this, &TForm1::ActionList2Update);
    connect(m_menu->actDetectColumns, &QAction::triggered, this, &TForm1::actDetectColumnsExecute);
    connect(m_menu->actSaveTemplate, &QAction::triggered, this, &TForm1::actSaveTemplateExecute);
    connect(m_menu, &MainMenu::templateChosen, this, &TForm1::applyColumnTemplate);
    connect(m_menu, &MainMenu::templateDeleteChosen, this, &TForm1::deleteColumnTemplate);

    // The handlers of the controls, which keep them in step with each other.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::ActionList2Update);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::loadPreview);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::edFirstRowChange);
    connect(udFirstRow, &TUpDown::clicked, this, &TForm1::udFirstRowClick);
    connect(udFirstRow, &TUpDown::positionChanged, this, [this](int position) {
        const QString text = QString::number(position);
        if (edFirstRow->text() != text)
            edFirstRow->setText(text);
    });
    connect(edLastRow, &QLineEdit::textChanged, this, &TForm1::edLastRowChange);
    connect(udLastRow, &TUpDown::clicked, this, &TForm1::udLastRowClick);
    connect(udLastRow, &TUpDown::positionChanged, this, [this](int position) {
        const QString text = QString::number(position);
        if (edLastRow->text() != text)
            edLastRow->setText(text);
    });
    connect(chbIncludeResource, &QCheckBox::toggled, this, &TForm1::chbIncludeResourceClick);
    connect(dataTypeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            grbDataTypeClick();
    });
    connect(grbColumns, &ColumnGrid::checkBoxToggled, this, &TForm1::chNumberClick);
    connect(grbColumns, &ColumnGrid::editChanged, this, &TForm1::edNumberChange);
    connect(grbColumns, &ColumnGrid::upDownClicked, this, &TForm1::udNumberClick);

    // The preview and the problems list follow every setting, and the preview's header menu assigns
    // columns as the grid does.
    connect(chbIncludeResource, &QCheckBox::toggled, this, &TForm1::settingsChanged);
    connect(chbSkipTotals, &QCheckBox::toggled, this, &TForm1::settingsChanged);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::settingsChanged);
    connect(edLastRow, &QLineEdit::textChanged, this, &TForm1::settingsChanged);
    connect(priceLevelButtons, &QButtonGroup::idToggled, this, &TForm1::settingsChanged);
    connect(dataTypeButtons, &QButtonGroup::idToggled, this, &TForm1::settingsChanged);
    connect(grbColumns, &ColumnGrid::checkBoxToggled, this, &TForm1::settingsChanged);
    connect(grbColumns, &ColumnGrid::editChanged, this, &TForm1::settingsChanged);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::settingsChanged);
    connect(m_checkTimer, &QTimer::timeout, this, &TForm1::checkSheet);
    connect(m_previewPane, &PreviewPane::sheetShown, this, &TForm1::checkSheet);
    connect(m_problemsWatcher, &ProblemsWatcher::checked, m_problemsPanel, &ProblemsPanel::showCheck);
    connect(m_problemsPanel, &ProblemsPanel::columnSetChosen, this, &TForm1::applyColumnSet);
    connect(m_problemsPanel, &ProblemsPanel::cellChosen, m_previewPane, [this](int row, int) { m_previewPane->showRow(row); });
    connect(m_previewPane, &PreviewPane::columnChosen, this, &TForm1::assignColumn);
    connect(m_previewPane, &PreviewPane::columnCleared, this, [this](int number) {
        for (int k = 0; k < SpecColumnCount; ++k) {
            if (grbColumns->columnNumber(TSpecColumn(k)) == number)
                columnCheckBox(TSpecColumn(k))->setChecked(false);
        }
    });
    // Undo takes back a fill only while the controls are as it left them.
    connect(grbColumns, &ColumnGrid::checkBoxToggled, this, &TForm1::columnsEditedByHand);
    connect(grbColumns, &ColumnGrid::editChanged, this, &TForm1::columnsEditedByHand);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::columnsEditedByHand);
    connect(m_previewPane, &PreviewPane::loadFailed, this, &TForm1::showStatusMessage);

    // The command states follow the run and the workbook's folder (besides the file field and the
    // sheet list above, and the window's activation).
    connect(m_run, &RunController::stateChanged, this, &TForm1::ActionList2Update);
    connect(m_run, &RunController::failed, this, &TForm1::showMessage);
    connect(m_run, &RunController::finished, this, &TForm1::closeAfterStoppedRun);
    connect(m_run, &RunController::rowChosen, m_previewPane, &PreviewPane::showRow);
    connect(m_workbookWatcher, &QFileSystemWatcher::directoryChanged, this, &TForm1::ActionList2Update);
}

void TForm1::FormCreate()
{
    m_loadedSettings = m_settings.load();
    const ExportSettings &settings = m_loadedSettings;
    udFirstRow->setPosition(settings.firstRow);
    udLastRow->setPosition(settings.lastRow);
    chbSkipTotals->setChecked(settings.skipTotals);
    chbIncludeResource->setChecked(settings.includeResource);
    setDataTypeIndex(settings.dataTypeIndex);
    setPriceLevelIndex(settings.priceLevelIndex);
    grbColumns->loadSettings(settings);

    const WindowSettings &window = m_settings.window();
    if (window.geometry.isEmpty() || !restoreGeometry(window.geometry)) {
        // The design size with the preview beside it, but never more than the screen offers.
        QSize size(controlsDesignWidth + PreviewPane::designWidth, controlsDesignHeight + menuBar()->sizeHint().height());
        if (const QScreen *screen = this->screen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size);
    }
    if (!window.lastWorkbook.isEmpty() && QFileInfo(window.lastWorkbook).isFile())
        Edit1->setText(window.lastWorkbook);
}

ExportSettings TForm1::currentSettings() const
{
    ExportSettings settings = m_loadedSettings;
    settings.firstRow = udFirstRow->position();
    settings.lastRow = udLastRow->position();
    settings.skipTotals = chbSkipTotals->isChecked();
    settings.includeResource = chbIncludeResource->isChecked();
    settings.dataTypeIndex = dataTypeIndex();
    settings.priceLevelIndex = priceLevelIndex();
    grbColumns->storeSettings(settings);
    return settings;
}

bool TForm1::FormDestroy()
{
    WindowSettings &window = m_settings.window();
    window.geometry = saveGeometry();
    window.lastWorkbook = QFileInfo(workbookFileName()).isFile() ? workbookFileName() : QString();
    try {
        m_settings.save(currentSettings());
    } catch (const Exception &e) {
        showMessage(e.message());
        return false;
    }
    return true;
}

void TForm1::changeEvent(QEvent *event)
{
    // The workbook may have come or gone while the user was in another window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActionList2Update();
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_run->isRunning()) {
        // A run is still writing into this window. Stopped, it writes what it has read, and its report
        // says that the file is partial before the window goes.
        event->ignore();
        if (!m_closeAfterRun && askYesNo(QStringLiteral("Прервать экспорт?"))) {
            m_closeAfterRun = true;
            actStopExecute();
        }
        return;
    }
    if (!m_settingsWritten) {
        m_settingsWritten = true;
        FormDestroy();
    }
    m_previewPane->clear(); // a sheet still being read is not wanted any more
    event->accept();
}

void TForm1::setMessageHandler(std::function<void(const QString &)> handler)
{
    m_messageHandler = std::move(handler);
}

void TForm1::closeAfterStoppedRun()
{
    if (!m_closeAfterRun)
        return;
    m_closeAfterRun = false;
    if (QDialog *report = m_run->reportDialog(); report && report->isVisible())
        connect(report, &QDialog::finished, this, &QWidget::close, Qt::QueuedConnection);
    else
        QTimer::singleShot(0, this, &QWidget::close);
}

void TForm1::setQuestionHandler(std::function<bool(const QString &)> handler)
{
    m_questionHandler = std::move(handler);
}

bool TForm1::askYesNo(const QString &question)
{
    if (m_questionHandler)
        return m_questionHandler(question);
    QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole));
    // The question comes during a run, which holds the busy cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    return box.clickedButton() == yes;
}

void TForm1::setSaveFileNameProvider(std::function<QString()> provider)
{
    m_run->setSaveFileNameProvider(std::move(provider));
}

void TForm1::showMessage(const QString &message)
{
    if (m_messageHandler)
        m_messageHandler(message);
    else
        QMessageBox::critical(this, windowTitle(), message);
}

void TForm1::showStatusMessage(const QString &message)
{
    StatusBar->show();
    StatusBar->showMessage(message);
}

PreviewModel *TForm1::previewModel() const
{
    return m_previewPane->model();
}

QTableView *TForm1::preview() const
{
    return m_previewPane->table();
}

bool TForm1::isPreviewLoading() const
{
    return m_previewPane->isLoading();
}

int TForm1::priceLevelIndex() const
{
    return priceLevelButtons->checkedId();
}

int TForm1::dataTypeIndex() const
{
    return dataTypeButtons->checkedId();
}

void TForm1::setPriceLevelIndex(int index)
{
    if (QAbstractButton *button = priceLevelButtons->button(index))
        button->setChecked(true);
}

void TForm1::setDataTypeIndex(int index)
{
    if (QAbstractButton *button = dataTypeButtons->button(index))
        button->setChecked(true);
}

void TForm1::edNumberChange(TSpecColumn column)
{
    grbColumns->takeEditedLetter(column);
}

void TForm1::udNumberClick(TSpecColumn column, TUpDown::Button button)
{
    grbColumns->stepLetter(column, button);
}

void TForm1::chNumberClick(TSpecColumn column)
{
    grbColumns->followCheckBox(column);
}

void TForm1::grbDataTypeClick()
{
    const int t = dataTypeIndex();
    chbIncludeResource->setEnabled(includeResourceAvailable(t));
    grbColumns->applyDataType(t, chbIncludeResource->isChecked());
}

void TForm1::chbIncludeResourceClick()
{
    grbColumns->applyIncludeResource(dataTypeIndex(), chbIncludeResource->isChecked());
}

void TForm1::assignColumn(TSpecColumn column, int number)
{
    grbColumns->assignColumn(column, number);
}

// Only digits go into the row-number fields; Up and Down step them as the arrows do.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    for (auto [field, upDown] : {std::pair{edFirstRow, udFirstRow}, std::pair{edLastRow, udLastRow}}) {
        if (watched != field)
            continue;
        if (event->type() == QEvent::KeyPress && rowFieldKeyPress(upDown, static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::FocusOut)
            showRowAgain(field, upDown);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::rowFieldKeyPress(TUpDown *upDown, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepRow(upDown, event->key() == Qt::Key_Up ? TUpDown::btNext : TUpDown::btPrev);
        return true;
    }
    const std::optional<QChar> typed = typedCharacter(*event);
    return typed && !(*typed >= u'0' && *typed <= u'9') && !isControlCharacter(*typed);
}

void TForm1::rowFieldChange(QLineEdit *field, TUpDown *upDown)
{
    const QString text = field->text();
    if (text.isEmpty())
        return; // the user is retyping the number
    const long long value = VarToInt64Def(Variant(text), 0);
    const int position = int(std::clamp<long long>(value, upDown->minimum(), upDown->maximum()));
    upDown->setPosition(position);
    if (value != position)
        field->setText(QString::number(position));
}

void TForm1::showRowAgain(QLineEdit *field, const TUpDown *upDown)
{
    if (field->text().isEmpty())
        field->setText(QString::number(upDown->position()));
}

void TForm1::edFirstRowChange()
{
    rowFieldChange(edFirstRow, udFirstRow);
}

void TForm1::showFirstRowAgain()
{
    showRowAgain(edFirstRow, udFirstRow);
    showRowAgain(edLastRow, udLastRow);
}

void TForm1::udFirstRowClick(TUpDown::Button button)
{
    stepRow(udFirstRow, button);
}

void TForm1::stepRow(TUpDown *upDown, TUpDown::Button button)
{
    upDown->setPosition(upDown->position() + (button == TUpDown::btNext ? 1 : -1));
}

void TForm1::edLastRowChange()
{
    rowFieldChange(edLastRow, udLastRow);
}

void TForm1::udLastRowClick(TUpDown::Button button)
{
    stepRow(udLastRow, button);
}

QString TForm1::workbookFileName() const
{
    return fileNameFromField(Edit1->text());
}

QString TForm1::proposedOutputFileName() const
{
    return ::proposedOutputFileName(workbookFileName(), ComboBox1->currentText());
}

void TForm1::Edit1Change()
{
    m_previewPane->clear();
    m_sheetLoader.releaseSheets();
    ComboBox1->clear();
    ComboBox1->setCurrentIndex(-1);
    Edit1->setToolTip(Edit1->text());
    watchWorkbookFolder();
    const QString fileName = workbookFileName();
    if (QFileInfo(fileName).isFile()) {
        StatusBar->clearMessage();
        try {
            const QStringList names = workbookSheetNames(fileName);
            {
                // Filling the list would select its first sheet for a moment and read it for the preview.
                const QSignalBlocker quiet(ComboBox1);
                ComboBox1->addItems(names);
                ComboBox1->setCurrentIndex(-1);
            }
            // No sheet is preselected, unless there is nothing to choose from.
            if (names.size() == 1)
                ComboBox1->setCurrentIndex(0);
            m_settings.window().addRecentFile(QFileInfo(fileName).absoluteFilePath());
        } catch (const Exception &e) {
            showMessage(e.message());
        }
    } else if (!fileName.isEmpty()) {
        showStatusMessage(ExcelMessages::fileNotFound(fileName));
    } else {
        StatusBar->clearMessage();
    }
    ActionList2Update();
}

void TForm1::watchWorkbookFolder()
{
    const QString fileName = workbookFileName();
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    const QStringList watched = m_workbookWatcher->directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_workbookWatcher->removePaths(watched);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_workbookWatcher->addPath(folder);
}

void TForm1::loadPreview()
{
    m_previewPane->loadSheet(workbookFileName(), ComboBox1->currentText());
}

void TForm1::ActionList2Update()
{
    const bool idle = !ProcessFlag;
    m_menu->actExecute->setEnabled(idle && QFileInfo(workbookFileName()).isFile() && !ComboBox1->currentText().isEmpty());
    m_menu->actStop->setEnabled(ProcessFlag);
    m_menu->actOpenFiles->setEnabled(idle);
    m_menu->actDetectColumns->setEnabled(idle && QFileInfo(workbookFileName()).isFile() && !ComboBox1->currentText().isEmpty());
    m_menu->actSaveTemplate->setEnabled(idle);
    m_menu->actUndo->setEnabled(idle && m_undo->canUndo());
    m_menu->actRedo->setEnabled(idle && m_undo->canRedo());
    m_menu->actUndo->setText(m_undo->canUndo() ? QStringLiteral("&Отменить %1").arg(m_undo->undoText()) : QStringLiteral("&Отменить"));
    m_menu->actRedo->setText(m_undo->canRedo() ? QStringLiteral("П&овторить %1").arg(m_undo->redoText()) : QStringLiteral("П&овторить"));
    grbExcelParams->setEnabled(idle);
    grbPriceLevel->setEnabled(idle);
    grbColumns->setEnabled(idle);
}

void TForm1::actOpenFilesExecute()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), QFileInfo(workbookFileName()).absolutePath(),
                                                          QStringLiteral("Excel (*.xls *.xlsx *.XLS *.XLSX)"));
    if (!fileName.isEmpty())
        Edit1->setText(fileName);
}

void TForm1::actStopExecute()
{
    m_run->stop();
}

void TForm1::actExecuteExecute()
{
    // After "Стоп" the command is enabled while the stopped run still writes its file; a new run waits
    // for that one to end rather than starting inside it.
    if (ProcessFlag || m_run->isRunning())
        return;
    // The states are refreshed before a command runs: the workbook may have gone since.
    ActionList2Update();
    if (!m_menu->actExecute->isEnabled())
        return;
    const QString fileName = m_run->askOutputFileName(proposedOutputFileName());
    if (!fileName.isEmpty())
        executeTo(fileName);
}

ExportRequest TForm1::currentRequest() const
{
    // The run takes the columns as the edits last gave them (0 for a cleared edit) and the first row as
    // the up-down holds it, which is the field's number, or the last one while the field is empty.
    ExportSettings choices = currentSettings();
    choices.columns = ColumnNumbers;
    return makeExportRequest(choices, workbookFileName(), ComboBox1->currentText(), QString());
}

void TForm1::executeTo(const QString &fileName)
{
    showFirstRowAgain();
    // The columns used for this sheet are offered again when it comes back.
    m_settings.columnSets().remember(workbookKey(), ComboBox1->currentText(), columnSetOf(currentSettings()));
    ExportRequest request = currentRequest();
    request.outputFileName = fileName;
    m_run->execute(request);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ProcessFlag && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    QStringList fileNames;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            fileNames << url.toLocalFile();
    }
    event->acceptProposedAction();
    dropFiles(fileNames);
}

void TForm1::dropFiles(const QStringList &fileNames)
{
    if (ProcessFlag)
        return;
    raise();
    activateWindow();
    for (const QString &fileName : fileNames) {
        if (isWorkbookFileName(fileName))
            Edit1->setText(fileName);
    }
}

QString TForm1::workbookKey() const
{
    return QFileInfo(workbookFileName()).absoluteFilePath();
}

void TForm1::settingsChanged()
{
    m_previewPane->scheduleUpdate();
    m_checkTimer->start();
}

void TForm1::columnsEditedByHand()
{
    if (!m_showingColumnSet)
        m_undo->clear();
}

void TForm1::checkSheet()
{
    // The sheet is checked once the preview has read it (and never read twice).
    std::shared_ptr<const SheetSnapshot> sheet = previewModel()->sharedSheet();
    if (!sheet) {
        m_problemsWatcher->stop();
        m_problemsPanel->clear();
        return;
    }
    const QString sheetName = ComboBox1->currentText();
    std::optional<ColumnSet> remembered;
    if (const ColumnSet *set = m_settings.columnSets().rememberedFor(workbookKey(), sheetName))
        remembered = *set;
    m_problemsWatcher->check(std::move(sheet), currentRequest(), currentSettings(), remembered);
}

void TForm1::showColumnSet(const ExportSettings &settings)
{
    m_showingColumnSet = true;
    udFirstRow->setPosition(settings.firstRow);
    grbColumns->showColumns(settings);
    m_showingColumnSet = false;
}

void TForm1::applyColumnSet(const ColumnSet &set, const QString &caption)
{
    if (ProcessFlag)
        return;
    showFirstRowAgain();
    const ExportSettings before = currentSettings();
    ExportSettings after = before;
    ::applyColumnSet(set, after);
    if (after.firstRow == before.firstRow && after.columns == before.columns && after.checked == before.checked) {
        showStatusMessage(QStringLiteral("Столбцы уже заданы так"));
        return;
    }
    m_undo->push(new ColumnSetCommand(caption, before, after, [this](const ExportSettings &s) { showColumnSet(s); }));
    showStatusMessage(QStringLiteral("Столбцы заданы: %1 (Ctrl+Z отменит)").arg(caption));
}

void TForm1::actDetectColumnsExecute()
{
    ActionList2Update();
    if (!m_menu->actDetectColumns->isEnabled())
        return;
    const QString sheetName = ComboBox1->currentText();
    MappingProposal proposal;
    try {
        // The sheet the preview shows (merges known, as the offer in the problems list saw it), else
        // only the top of it read now.
        const SheetSnapshot *shown = previewModel()->sheet();
        const SheetHead head = shown ? sheetHeadOf(*shown, proposalRowCount)
                                     : readSheetHead(workbookFileName(), sheetName, proposalRowCount);
        proposal = proposeMapping(head, dataTypeIndex());
    } catch (const Exception &e) {
        showMessage(e.message());
        return;
    }
    if (proposal.firstRow <= 0) {
        showStatusMessage(QStringLiteral("На листе «%1» не найдены заголовки столбцов: столбцы не изменены").arg(sheetName));
        return;
    }
    applyColumnSet(proposalColumnSet(proposal), QStringLiteral("определение по заголовкам"));
}

void TForm1::setTemplateNameProvider(std::function<QString()> provider)
{
    m_templateNameProvider = std::move(provider);
}

void TForm1::actSaveTemplateExecute()
{
    const QString name = (m_templateNameProvider ? m_templateNameProvider()
                                                 : QInputDialog::getText(this, QStringLiteral("Шаблоны столбцов"),
                                                                         QStringLiteral("Имя шаблона:")))
                             .trimmed();
    if (name.isEmpty())
        return;
    ColumnSetMemory &sets = m_settings.columnSets();
    if (const ColumnSetMemory::Template *old = sets.findTemplate(name);
        old && !askYesNo(QStringLiteral("Заменить шаблон «%1»?").arg(old->name)))
        return;
    // A template keeps the columns only: the first row differs from bill to bill.
    if (!sets.saveTemplate(name, ColumnSet{0, columnSetOf(currentSettings()).columns})) {
        showMessage(QStringLiteral("Имя шаблона «%1» не подходит: оно должно умещаться в одну строку").arg(name));
        return;
    }
    showStatusMessage(QStringLiteral("Шаблон «%1» сохранён").arg(name));
}

void TForm1::applyColumnTemplate(const QString &name)
{
    if (const ColumnSetMemory::Template *t = m_settings.columnSets().findTemplate(name))
        applyColumnSet(t->set, QStringLiteral("шаблон «%1»").arg(t->name));
}

void TForm1::deleteColumnTemplate(const QString &name)
{
    if (askYesNo(QStringLiteral("Удалить шаблон «%1»?").arg(name)) && m_settings.columnSets().removeTemplate(name))
        showStatusMessage(QStringLiteral("Шаблон «%1» удалён").arg(name));
}
