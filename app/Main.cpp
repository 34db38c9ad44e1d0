/*
 * The export window: it builds the menu, the workbook fields, the price-level and data-type
 * groups, the column grid, the progress bar and a preview pane beside them, then wires every
 * control to its handler. Settings are loaded into the controls at construction and saved once on
 * close. A RunController carries out the export; ProcessFlag, the sheet loader, the progress bar
 * and the status bar are passed to it and shared with the window. ActionList2Update turns the run
 * state, the workbook's presence and the chosen sheet into the enabled state of the commands and
 * groups. It runs after every change that can affect them.
 */
#include "Main.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "Exception.h"
#include "ExcelMessages.h"
#include "FileNames.h"
#include "MainMenu.h"
#include "PreviewPane.h"
#include "RunController.h"
#include "RunReportDialog.h"
#include "SheetList.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The width of the controls' column as designed; the preview takes the rest.
constexpr int controlsDesignWidth = 629;
// Together with the menu bar's height, the window's fallback height when no geometry was saved.
constexpr int controlsDesignHeight = 510;

// The suffix comparison ignores case: "Book.XLSX" is accepted, while "Book.xlsm" and a name with
// no suffix are not.
bool isWorkbookFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx");
}

} // namespace

// Reads sheets with SheetSnapshot::read; the other constructor takes any reader.
TForm1::TForm1(const QString &settingsFileName, QWidget *parent)
    : TForm1(settingsFileName, &SheetSnapshot::read, parent)
{
}

// The order matters. The open button needs m_menu's action, the run controller needs the progress
// bar and status bar, tab order and connections need every control, and FormCreate comes last so
// that the loaded settings reach the controls through their connected handlers.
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
    m_menu = new MainMenu(this, m_settings.window().recentFiles);
}

void TForm1::createControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlControls"));
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(createExcelParams(central));

    // Button ids are the item indices, so checkedId returns 0, 1 or 2 as priceLevelIndex and
    // dataTypeIndex expect.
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
        // Starting with the first item checked keeps checkedId from returning -1 before any
        // settings are applied.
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
    // Tab skips the scroll area and goes straight into the grid's controls.
    columnsScroll->setFocusPolicy(Qt::NoFocus);
    columnsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid writes into ColumnNumbers, which currentRequest reads back for the run and the
    // preview.
    grbColumns = new ColumnGrid(ColumnNumbers, columnsScroll);
    columnsScroll->setWidget(grbColumns);
    columnsScroll->setMinimumHeight(90);
    layout->addWidget(columnsScroll, 1);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    // Hidden until a run; the run controller receives it.
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    // The preview beside the controls: what each row of the chosen sheet becomes.
    m_previewPane = new PreviewPane(*grbColumns, m_sheetLoader, this);
    // The preview pulls a fresh request whenever it needs one, rather than receiving each setting.
    m_previewPane->setRequestSource([this] { return currentRequest(); });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    splitter->addWidget(central);
    splitter->addWidget(m_previewPane);
    // Extra width goes to the preview; the controls keep their size and cannot be collapsed away.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({controlsDesignWidth, PreviewPane::designWidth});
    setCentralWidget(splitter);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    // Hidden until showStatusMessage first shows it.
    StatusBar->hide();

    // Watches the workbook's folder, as set up by watchWorkbookFolder, so that the commands notice
    // the file appearing or disappearing.
    m_workbookWatcher = new QFileSystemWatcher(this);
}

QGroupBox *TForm1::createExcelParams(QWidget *parent)
{
    grbExcelParams = new QGroupBox(QStringLiteral("Параметры книги Excel"), parent);
    grbExcelParams->setObjectName(QStringLiteral("grbExcelParams"));
    grbExcelParams->setFixedHeight(123);
    auto *excelLayout = new QGridLayout(grbExcelParams);
    Edit1 = new QLineEdit(grbExcelParams);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *openButton = new QToolButton(grbExcelParams);
    openButton->setObjectName(QStringLiteral("btnOpenFiles"));
    // The button follows the action's text, icon and enabled state, so ActionList2Update also
    // disables it during a run.
    openButton->setDefaultAction(m_menu->actOpenFiles);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ComboBox1 = new QComboBox(grbExcelParams);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    edFirstRow = new QLineEdit(QStringLiteral("1"), grbExcelParams);
    edFirstRow->setObjectName(QStringLiteral("edFirstRow"));
    edFirstRow->setFixedWidth(60);
    // TForm1::eventFilter limits this field to digits and arrow steps.
    edFirstRow->installEventFilter(this);
    udFirstRow = new TUpDown(grbExcelParams);
    udFirstRow->setObjectName(QStringLiteral("udFirstRow"));
    // The field's number is clamped to this range by edFirstRowChange.
    udFirstRow->setRange(1, 32767);
    udFirstRow->setPosition(1);
    chbIncludeResource = new QCheckBox(QStringLiteral("ресурсная часть в расценках"), grbExcelParams);
    chbIncludeResource->setObjectName(QStringLiteral("chbIncludeResource"));

    excelLayout->addWidget(new QLabel(QStringLiteral("Файл"), grbExcelParams), 0, 0);
    excelLayout->addWidget(Edit1, 0, 1, 1, 3);
    excelLayout->addWidget(openButton, 0, 4);
    excelLayout->addWidget(new QLabel(QStringLiteral("Лист"), grbExcelParams), 1, 0);
    excelLayout->addWidget(ComboBox1, 1, 1, 1, 4);
    excelLayout->addWidget(chbIncludeResource, 2, 0, 1, 2);
    auto *firstRowBox = new QHBoxLayout;
    firstRowBox->addStretch();
    firstRowBox->addWidget(new QLabel(QStringLiteral("Номер первой строки данных"), grbExcelParams));
    firstRowBox->addWidget(edFirstRow);
    firstRowBox->addWidget(udFirstRow);
    excelLayout->addLayout(firstRowBox, 2, 2, 1, 3);
    excelLayout->setColumnStretch(1, 1);
    return grbExcelParams;
}

void TForm1::createRunController()
{
    m_run = new RunController(ProcessFlag, m_sheetLoader, ProgressBar1, StatusBar, this);
}

// Tab moves as the eye reads: the workbook fields, the two radio groups, then the column grid down
// each of its three columns (check box, then letter).
void TForm1::setTabOrderAsOnScreen()
{
    // The open button has no member, so it is found by its object name.
    QList<QWidget *> chain{Edit1, findChild<QToolButton *>(QStringLiteral("btnOpenFiles")), ComboBox1,
                           chbIncludeResource, edFirstRow};
    for (QButtonGroup *group : {priceLevelButtons, dataTypeButtons}) {
        for (QAbstractButton *button : group->buttons())
            chain << button;
    }
    chain << grbColumns->tabChain();
    // Chains the widgets in pairs: chain[0] to chain[1], chain[1] to chain[2], and so on.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::connectControls()
{
    // The commands.
    connect(m_menu->actOpenFiles, &QAction::triggered, this, &TForm1::actOpenFilesExecute);
    connect(m_menu->actExecute, &QAction::triggered, this, &TForm1::actExecuteExecute);
    connect(m_menu->actStop, &QAction::triggered, this, &TForm1::actStopExecute);
    // A recent file enters through the field, so Edit1Change reads it as if typed.
    connect(m_menu, &MainMenu::recentFileChosen, Edit1, &QLineEdit::setText);

    // The handlers of the controls, which keep them in step with each other.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    // Both slots run in the order connected: the command states first, then the preview of the new
    // sheet.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::ActionList2Update);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::loadPreview);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::edFirstRowChange);
    connect(udFirstRow, &TUpDown::clicked, this, &TForm1::udFirstRowClick);
    // The comparison ends the loop with edFirstRowChange, which sets the position from the text;
    // the text is rewritten only when it differs.
    connect(udFirstRow, &TUpDown::positionChanged, this, [this](int position) {
        const QString text = QString::number(position);
        if (edFirstRow->text() != text)
            edFirstRow->setText(text);
    });
    connect(chbIncludeResource, &QCheckBox::toggled, this, &TForm1::chbIncludeResourceClick);
    // idToggled fires for the button losing the check and for the one gaining it; only the latter
    // runs the rule.
    connect(dataTypeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            grbDataTypeClick();
    });
    connect(grbColumns, &ColumnGrid::checkBoxToggled, this, &TForm1::chNumberClick);
    connect(grbColumns, &ColumnGrid::editChanged, this, &TForm1::edNumberChange);
    connect(grbColumns, &ColumnGrid::upDownClicked, this, &TForm1::udNumberClick);

    // The preview follows every setting, and its header menu assigns columns as the grid does.
    connect(chbIncludeResource, &QCheckBox::toggled, m_previewPane, &PreviewPane::scheduleUpdate);
    connect(edFirstRow, &QLineEdit::textChanged, m_previewPane, &PreviewPane::scheduleUpdate);
    connect(priceLevelButtons, &QButtonGroup::idToggled, m_previewPane, &PreviewPane::scheduleUpdate);
    connect(dataTypeButtons, &QButtonGroup::idToggled, m_previewPane, &PreviewPane::scheduleUpdate);
    connect(grbColumns, &ColumnGrid::checkBoxToggled, m_previewPane, &PreviewPane::scheduleUpdate);
    connect(grbColumns, &ColumnGrid::editChanged, m_previewPane, &PreviewPane::scheduleUpdate);
    // A column picked in the preview's header goes through the same path as the grid's own edits.
    connect(m_previewPane, &PreviewPane::columnChosen, this, &TForm1::assignColumn);
    connect(m_previewPane, &PreviewPane::loadFailed, this, &TForm1::showStatusMessage);

    // The command states follow the run and the workbook's folder (besides the file field and the
    // sheet list above, and the window's activation).
    connect(m_run, &RunController::stateChanged, this, &TForm1::ActionList2Update);
    connect(m_run, &RunController::failed, this, &TForm1::showMessage);
    // Closes the window only when the close was asked for during the run.
    connect(m_run, &RunController::finished, this, &TForm1::closeAfterStoppedRun);
    connect(m_run, &RunController::rowChosen, m_previewPane, &PreviewPane::showRow);
    connect(m_workbookWatcher, &QFileSystemWatcher::directoryChanged, this, &TForm1::ActionList2Update);
}

// The loaded settings are kept whole, so that currentSettings later keeps any field the controls
// do not show. Each setter fires its handler only when the control's state actually changes.
void TForm1::FormCreate()
{
    m_loadedSettings = m_settings.load();
    const ExportSettings &settings = m_loadedSettings;
    udFirstRow->setPosition(settings.firstRow);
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
    // Setting the text runs Edit1Change, which fills the sheet list for that workbook.
    if (!window.lastWorkbook.isEmpty() && QFileInfo(window.lastWorkbook).isFile())
        Edit1->setText(window.lastWorkbook);
}

ExportSettings TForm1::currentSettings() const
{
    // Starts from the loaded copy and overwrites only what the controls hold.
    ExportSettings settings = m_loadedSettings;
    settings.firstRow = udFirstRow->position();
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
    // A workbook that no longer exists is not remembered.
    window.lastWorkbook = QFileInfo(workbookFileName()).isFile() ? workbookFileName() : QString();
    try {
        m_settings.save(currentSettings());
    } catch (const Exception &e) {
        showMessage(e.message());
        // The message has already been shown; false tells the caller that nothing was saved.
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
        // m_closeAfterRun keeps a second close attempt during the same run from asking again.
        if (!m_closeAfterRun && askYesNo(QStringLiteral("Прервать экспорт?"))) {
            m_closeAfterRun = true;
            actStopExecute();
        }
        return;
    }
    // Settings are saved once, even when a close is attempted again after a stopped run.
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
    // With the report still open, the window closes only after the user dismisses it. Otherwise
    // the close is queued, so it runs after the run's finished signal returns.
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
    // Without a handler, asks with a box whose default is "Нет". The answer counts as yes only
    // when "Да" was clicked.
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
    // A handler, when set, receives the message instead of a message box.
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

// An index with no button, such as an out-of-range stored value, leaves the current choice as it
// is.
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

// These handlers pass the grid's signals back to the grid, so that the window stays the one place
// deciding when each rule runs.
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
    // The grid then applies the box's checked state, even when the box has just been disabled.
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

// Only digits go into the first-row field; Up and Down step it as the arrows do.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // A swallowed key ends here; leaving the field empty is undone when focus goes.
    if (watched == edFirstRow && event->type() == QEvent::KeyPress && edFirstRowKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == edFirstRow && event->type() == QEvent::FocusOut)
        showFirstRowAgain();
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::edFirstRowKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Up steps forward (+1) and Down steps back, exactly as the arrows would.
        udFirstRowClick(event->key() == Qt::Key_Up ? TUpDown::btNext : TUpDown::btPrev);
        return true;
    }
    const std::optional<QChar> typed = typedCharacter(*event);
    // Typed characters other than digits and those isControlCharacter accepts are swallowed; keys
    // with no typed character pass.
    return typed && !(*typed >= u'0' && *typed <= u'9') && !isControlCharacter(*typed);
}

void TForm1::edFirstRowChange()
{
    const QString text = edFirstRow->text();
    // An empty field keeps the up-down's last position, which showFirstRowAgain restores later.
    if (text.isEmpty())
        return; // the user is retyping the number
    const long long value = VarToInt64Def(Variant(text), 0);
    // "40000" becomes 32767 and "0" becomes 1. The rewritten text fires this handler again, this
    // time in range, so no further rewrite follows.
    const int position = int(std::clamp<long long>(value, udFirstRow->minimum(), udFirstRow->maximum()));
    udFirstRow->setPosition(position);
    if (value != position)
        edFirstRow->setText(QString::number(position));
}

void TForm1::showFirstRowAgain()
{
    // Refills only an empty field, with the position the run would use.
    if (edFirstRow->text().isEmpty())
        edFirstRow->setText(QString::number(udFirstRow->position()));
}

void TForm1::udFirstRowClick(TUpDown::Button button)
{
    udFirstRow->setPosition(udFirstRow->position() + (button == TUpDown::btNext ? 1 : -1));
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
    // The old workbook's preview and sheets go before anything is read from the new name.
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
            // Only a workbook whose sheets were read is added to the recent files, under its
            // absolute path.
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
    // Same folder as before, say a second workbook beside the first: the watch stays as it is.
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_workbookWatcher->removePaths(watched);
    // An empty name or a missing folder leaves nothing watched.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_workbookWatcher->addPath(folder);
}

void TForm1::loadPreview()
{
    m_previewPane->loadSheet(workbookFileName(), ComboBox1->currentText());
}

void TForm1::ActionList2Update()
{
    // ProcessFlag is the flag given to the run controller; while it is set, only Stop is enabled.
    const bool idle = !ProcessFlag;
    // Execute also needs the workbook file to exist and a sheet to be chosen.
    m_menu->actExecute->setEnabled(idle && QFileInfo(workbookFileName()).isFile() && !ComboBox1->currentText().isEmpty());
    m_menu->actStop->setEnabled(ProcessFlag);
    m_menu->actOpenFiles->setEnabled(idle);
    grbExcelParams->setEnabled(idle);
    grbPriceLevel->setEnabled(idle);
    grbColumns->setEnabled(idle);
}

void TForm1::actOpenFilesExecute()
{
    // The dialog starts in the current workbook's folder. Cancelling returns an empty name and
    // leaves the field unchanged.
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
    // An empty name means the user cancelled the save dialog.
    const QString fileName = m_run->askOutputFileName(proposedOutputFileName());
    if (!fileName.isEmpty())
        executeTo(fileName);
}

ExportRequest TForm1::currentRequest() const
{
    // The run takes the columns as the edits last gave them (0 for a cleared edit) and the first row as
    // the up-down holds it, which is the field's number, or the last one while the field is empty.
    ExportSettings choices = currentSettings();
    // Replaces the up-down positions that storeSettings wrote.
    choices.columns = ColumnNumbers;
    return makeExportRequest(choices, workbookFileName(), ComboBox1->currentText(), QString());
}

void TForm1::executeTo(const QString &fileName)
{
    // The field is refilled first, so that it shows the row the request actually uses.
    showFirstRowAgain();
    ExportRequest request = currentRequest();
    request.outputFileName = fileName;
    m_run->execute(request);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Drops are refused during a run and for data without URLs.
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
    // Accepted even when none of the files is a workbook; dropFiles then ignores them.
    event->acceptProposedAction();
    dropFiles(fileNames);
}

void TForm1::dropFiles(const QStringList &fileNames)
{
    if (ProcessFlag)
        return;
    raise();
    activateWindow();
    // Each workbook name is set in turn, so each one runs Edit1Change and the last one stays.
    // Dropping a.xls, b.txt and c.xlsx reads a.xls, skips b.txt and ends on c.xlsx.
    for (const QString &fileName : fileNames) {
        if (isWorkbookFileName(fileName))
            Edit1->setText(fileName);
    }
}
