#include "Main.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "Exception.h"
#include "ExportRun.h"
#include "ExcelMessages.h"
#include "ExportSettings.h"
#include "FileNames.h"
#include "IniFile.h"
#include "PreviewModel.h"
#include "RunReportDialog.h"
#include "SheetList.h"
#include "SheetSnapshot.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// Design state of each column triple: checked, enabled, grid column (0 left, 1 middle, 2 right), grid line.
struct ColumnDesign
{
    bool checked;
    bool enabled;
    int gridColumn;
    int gridLine;
};

const ColumnDesign columnDesign[SpecColumnCount] = {
    {true, true, 0, 1},   // scNumber
    {true, true, 0, 2},   // scCode
    {true, true, 0, 5},   // scUnit
    {true, true, 0, 6},   // scCount
    {true, false, 1, 1},  // scPrice
    {true, true, 0, 3},   // scCaption
    {true, true, 0, 4},   // scCaption1
    {true, false, 1, 2},  // scPriceZPM
    {true, true, 1, 3},   // scPZ
    {true, true, 1, 4},   // scOZP
    {true, true, 1, 5},   // scEM
    {true, true, 1, 6},   // scZPM
    {true, true, 1, 7},   // scMAT
    {true, true, 1, 8},   // scTZ
    {true, true, 2, 1},   // scTZM
    {false, false, 0, 7}, // scResCount
    {false, true, 0, 8},  // scComment
};

const char *const ControlPrefixes[3] = {"ch", "ed", "ud"};
const char *const tagProperty = "tag";

bool isWorkbookFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx");
}

// The characters a key press may bring in: the control characters backspace, tab, form feed and
// carriage return are always let through.
bool isControlCharacter(QChar c)
{
    return c == QChar(8) || c == QChar(9) || c == QChar(12) || c == QChar(13);
}

} // namespace

TForm1::TForm1(const QString &settingsFileName, QWidget *parent)
    : QMainWindow(parent), m_settingsFileName(settingsFileName)
{
    setWindowTitle(QStringLiteral("Экспорт спецификации из Excel в XML QV"));
    setObjectName(QStringLiteral("Form1"));
    Q_INIT_RESOURCE(specexport); // the resources live in a static library
    setWindowIcon(QIcon(QStringLiteral(":/icons/specexport.svg")));
    createActions();
    createControls();
    setTabOrderAsOnScreen();
    setAcceptDrops(true);
    setWaitCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    });
    FormCreate();
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, &TForm1::ActionList2Update);
    m_updateTimer->start();
    ActionList2Update();
}

TForm1::~TForm1()
{
    setWaitCursorHook(nullptr);
}

void TForm1::createActions()
{
    // The captions carry mnemonics ("&"); what is shown stays the caption itself.
    actOpenFiles = new QAction(QStringLiteral("&Открыть ..."), this);
    actOpenFiles->setObjectName(QStringLiteral("actOpenFiles"));
    actOpenFiles->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    actOpenFiles->setIconText(actOpenFiles->text()); // keep the dots on the button
    actOpenFiles->setShortcut(QKeySequence::Open);
    actExecute = new QAction(QStringLiteral("&Выполнить"), this);
    actExecute->setObjectName(QStringLiteral("actExecute"));
    actExecute->setShortcut(Qt::Key_F9);
    actStop = new QAction(QStringLiteral("&Стоп"), this);
    actStop->setObjectName(QStringLiteral("actStop"));
    actStop->setShortcut(Qt::Key_Escape);
    auto *actExit = new QAction(QStringLiteral("В&ыход"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    actExit->setShortcut(QKeySequence::Quit);
    actAbout = new QAction(QStringLiteral("&О программе"), this);
    actAbout->setObjectName(QStringLiteral("actAbout"));
    for (QAction *action : {actOpenFiles, actExecute, actStop})
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(action->text()).remove(QLatin1Char('&')),
                                                         action->shortcut().toString(QKeySequence::NativeText)));
    connect(actOpenFiles, &QAction::triggered, this, &TForm1::actOpenFilesExecute);
    connect(actExecute, &QAction::triggered, this, &TForm1::actExecuteExecute);
    connect(actStop, &QAction::triggered, this, &TForm1::actStopExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actAbout, &QAction::triggered, this, &TForm1::actAboutExecute);

    // The menu bar keeps its three entries; the "Файл" menu also lists the commands with their keys,
    // which a menu bar cannot show, and the recent workbooks.
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&Файл"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    fileMenu->addAction(actOpenFiles);
    m_recentMenu = fileMenu->addMenu(QStringLiteral("&Последние файлы"));
    m_recentMenu->setObjectName(QStringLiteral("mnuRecentFiles"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TForm1::fillRecentFilesMenu);
    fileMenu->addSeparator();
    fileMenu->addAction(actExecute);
    fileMenu->addAction(actStop);
    fileMenu->addSeparator();
    fileMenu->addAction(actExit);
    menuBar()->addAction(actExecute);
    menuBar()->addAction(actStop);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Спр&авка")); // "С" belongs to "Стоп"
    helpMenu->addAction(actAbout);
}

void TForm1::fillRecentFilesMenu()
{
    m_recentMenu->clear();
    for (const QString &fileName : m_windowSettings.recentFiles) {
        // "&" in a name would be taken for a mnemonic.
        QAction *item = m_recentMenu->addAction(QDir::toNativeSeparators(fileName).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setEnabled(!ProcessFlag);
        connect(item, &QAction::triggered, this, [this, fileName] { Edit1->setText(fileName); });
    }
    m_recentMenu->setEnabled(!m_windowSettings.recentFiles.isEmpty());
}

void TForm1::actAboutExecute()
{
    QMessageBox::about(this, QStringLiteral("О программе"),
                       QStringLiteral("<p><b>%1</b><br>Версия %2</p>"
                                      "<p>Переносит спецификацию или ведомость объёмов работ из листа книги Excel "
                                      "(.xls, .xlsx) в файл сметы XML: разделы, заголовки, позиции, цены и "
                                      "ресурсные строки.</p>"
                                      "<p>Та же выгрузка из командной строки: <tt>specexport-cli --help</tt>.</p>")
                           .arg(windowTitle().toHtmlEscaped(), QStringLiteral(SPECEXPORT_VERSION)));
}

void TForm1::createControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlControls"));
    auto *layout = new QVBoxLayout(central);

    grbExcelParams = new QGroupBox(QStringLiteral("Параметры книги Excel"), central);
    grbExcelParams->setObjectName(QStringLiteral("grbExcelParams"));
    grbExcelParams->setFixedHeight(123);
    auto *excelLayout = new QGridLayout(grbExcelParams);
    Edit1 = new QLineEdit(grbExcelParams);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *openButton = new QToolButton(grbExcelParams);
    openButton->setObjectName(QStringLiteral("btnOpenFiles"));
    openButton->setDefaultAction(actOpenFiles);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ComboBox1 = new QComboBox(grbExcelParams);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    edFirstRow = new QLineEdit(QStringLiteral("1"), grbExcelParams);
    edFirstRow->setObjectName(QStringLiteral("edFirstRow"));
    edFirstRow->setFixedWidth(60);
    edFirstRow->installEventFilter(this);
    udFirstRow = new TUpDown(grbExcelParams);
    udFirstRow->setObjectName(QStringLiteral("udFirstRow"));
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
    layout->addWidget(grbExcelParams);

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
    m_columnsScroll = new QScrollArea(central);
    m_columnsScroll->setObjectName(QStringLiteral("scrColumns"));
    m_columnsScroll->setWidgetResizable(true);
    m_columnsScroll->setFrameShape(QFrame::NoFrame);
    m_columnsScroll->setFocusPolicy(Qt::NoFocus);
    m_columnsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grbColumns = new QGroupBox(QStringLiteral("Столбцы данных"), m_columnsScroll);
    grbColumns->setObjectName(QStringLiteral("grbColumns"));
    createColumnGrid(grbColumns);
    m_columnsScroll->setWidget(grbColumns);
    m_columnsScroll->setMinimumHeight(90);
    layout->addWidget(m_columnsScroll, 1);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    // The preview beside the controls: what each row of the chosen sheet becomes.
    m_previewModel = new PreviewModel(this);
    m_preview = new QTableView(this);
    m_preview->setObjectName(QStringLiteral("tblPreview"));
    m_preview->setModel(m_previewModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setWordWrap(false);
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);
    m_preview->horizontalHeader()->setSectionsClickable(true);
    m_preview->horizontalHeader()->setDefaultSectionSize(90);
    connect(m_preview->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::previewHeaderClicked);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(30); // one update for a burst of changes (loading settings, typing)
    connect(m_previewTimer, &QTimer::timeout, this, &TForm1::updatePreview);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    splitter->addWidget(central);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({629, previewDesignWidth});
    setCentralWidget(splitter);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusBar->hide();


    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::ActionList2Update);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::loadPreview);
    connect(chbIncludeResource, &QCheckBox::toggled, this, &TForm1::schedulePreviewUpdate);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::schedulePreviewUpdate);
    connect(priceLevelButtons, &QButtonGroup::idToggled, this, &TForm1::schedulePreviewUpdate);
    connect(dataTypeButtons, &QButtonGroup::idToggled, this, &TForm1::schedulePreviewUpdate);
    connect(edFirstRow, &QLineEdit::textChanged, this, &TForm1::edFirstRowChange);
    connect(udFirstRow, &TUpDown::clicked, this, &TForm1::udFirstRowClick);
    connect(udFirstRow, &TUpDown::positionChanged, this, [this](int position) {
        const QString text = QString::number(position);
        if (edFirstRow->text() != text)
            edFirstRow->setText(text);
    });
    connect(chbIncludeResource, &QCheckBox::toggled, this, &TForm1::chbIncludeResourceClick);
    connect(dataTypeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            grbDataTypeClick();
    });
}

void TForm1::createColumnGrid(QGroupBox *group)
{
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        const QString name = specColumnShortName(column);
        const ColumnDesign &design = columnDesign[i];
        ColumnControls &c = m_columns[i];
        c.check = new QCheckBox(specColumnCaption(column), group);
        c.check->setObjectName(QLatin1String(ControlPrefixes[0]) + name);
        c.check->setChecked(design.checked);
        c.check->setProperty(tagProperty, i);
        c.edit = new QLineEdit(group);
        c.edit->setObjectName(QLatin1String(ControlPrefixes[1]) + name);
        c.edit->setProperty(tagProperty, i);
        c.edit->setFixedWidth(32);
        c.edit->setAlignment(Qt::AlignCenter);
        c.edit->setMaxLength(1);
        c.edit->installEventFilter(this);
        c.upDown = new TUpDown(group);
        c.upDown->setObjectName(QLatin1String(ControlPrefixes[2]) + name);
        c.upDown->setProperty(tagProperty, i);
        c.upDown->setRange(1, 26);
        c.upDown->setPosition(1);
        for (QWidget *w : {static_cast<QWidget *>(c.check), static_cast<QWidget *>(c.edit),
                           static_cast<QWidget *>(c.upDown)}) {
            w->setEnabled(design.enabled);
            w->setToolTip(specColumnDescription(column));
        }
        const int row = design.gridLine - 1;
        const int col = design.gridColumn * 4;
        grid->addWidget(c.check, row, col);
        grid->addWidget(c.edit, row, col + 1);
        grid->addWidget(c.upDown, row, col + 2);
        connect(c.check, &QCheckBox::toggled, this, &TForm1::chNumberClick);
        connect(c.edit, &QLineEdit::textChanged, this, &TForm1::edNumberChange);
        connect(c.upDown, &TUpDown::clicked, this, &TForm1::udNumberClick);
        connect(c.check, &QCheckBox::toggled, this, &TForm1::schedulePreviewUpdate);
        connect(c.edit, &QLineEdit::textChanged, this, &TForm1::schedulePreviewUpdate);
    }
    for (int col = 0; col < 3; ++col)
        grid->setColumnStretch(col * 4 + 3, 1);
    grid->setRowStretch(8, 1);
}

// Tab moves as the eye reads: the workbook fields, the two radio groups, then the column grid down
// each of its three columns (check box, then letter).
void TForm1::setTabOrderAsOnScreen()
{
    QList<QWidget *> chain{Edit1, findChild<QToolButton *>(QStringLiteral("btnOpenFiles")), ComboBox1,
                           chbIncludeResource, edFirstRow};
    for (QButtonGroup *group : {priceLevelButtons, dataTypeButtons}) {
        for (QAbstractButton *button : group->buttons())
            chain << button;
    }
    for (int gridColumn = 0; gridColumn < 3; ++gridColumn) {
        for (int line = 1; line <= 8; ++line) {
            for (int i = 0; i < SpecColumnCount; ++i) {
                if (columnDesign[i].gridColumn == gridColumn && columnDesign[i].gridLine == line)
                    chain << m_columns[i].check << m_columns[i].edit;
            }
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::FormCreate()
{
    const ExportSettings settings = loadExportSettings(m_settingsFileName);
    udFirstRow->setPosition(settings.firstRow);
    chbIncludeResource->setChecked(settings.includeResource);
    setDataTypeIndex(settings.dataTypeIndex);
    setPriceLevelIndex(settings.priceLevelIndex);
    for (int i = 0; i < SpecColumnCount; ++i) {
        ColumnNumbers[i] = settings.columns[i];
        m_columns[i].upDown->setPosition(settings.columns[i]);
        m_columns[i].check->setChecked(settings.checked[i]);
    }
    for (int i = 0; i < SpecColumnCount; ++i)
        ShowColumnLetter(m_columns[i].upDown, m_columns[i].upDown->position());

    IniFile ini;
    ini.load(m_settingsFileName);
    m_windowSettings = loadWindowSettings(ini);
    if (m_windowSettings.geometry.isEmpty() || !restoreGeometry(m_windowSettings.geometry)) {
        // The design size with the preview beside it, but never more than the screen offers.
        QSize size(629 + previewDesignWidth, 510 + menuBar()->sizeHint().height());
        if (const QScreen *screen = this->screen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size);
    }
    if (!m_windowSettings.lastWorkbook.isEmpty() && QFileInfo(m_windowSettings.lastWorkbook).isFile())
        Edit1->setText(m_windowSettings.lastWorkbook);
}

ExportSettings TForm1::currentSettings() const
{
    ExportSettings settings;
    settings.firstRow = udFirstRow->position();
    settings.includeResource = chbIncludeResource->isChecked();
    settings.dataTypeIndex = dataTypeIndex();
    settings.priceLevelIndex = priceLevelIndex();
    for (int i = 0; i < SpecColumnCount; ++i) {
        settings.columns[i] = m_columns[i].upDown->position();
        settings.checked[i] = m_columns[i].check->isChecked();
    }
    return settings;
}

bool TForm1::FormDestroy()
{
    m_windowSettings.geometry = saveGeometry();
    m_windowSettings.lastWorkbook = QFileInfo(workbookFileName()).isFile() ? workbookFileName() : QString();
    try {
        IniFile ini;
        ini.load(m_settingsFileName);
        storeExportSettings(ini, currentSettings());
        storeWindowSettings(ini, m_windowSettings);
        ini.save(m_settingsFileName);
    } catch (const Exception &e) {
        showMessage(e.message());
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (ProcessFlag) {
        // A run is still writing into this window: stop it and close once it has finished.
        ProcessFlag = false;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    if (!m_settingsWritten) {
        m_settingsWritten = true;
        FormDestroy();
    }
    event->accept();
}

void TForm1::setMessageHandler(std::function<void(const QString &)> handler)
{
    m_messageHandler = std::move(handler);
}

void TForm1::setSaveFileNameProvider(std::function<QString()> provider)
{
    m_saveFileNameProvider = std::move(provider);
}

void TForm1::showMessage(const QString &message)
{
    if (m_messageHandler)
        m_messageHandler(message);
    else
        QMessageBox::critical(this, windowTitle(), message);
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

int TForm1::tagOf(QObject *control) const
{
    bool ok = false;
    const int tag = control ? control->property(tagProperty).toInt(&ok) : -1;
    return ok && tag >= 0 && tag < SpecColumnCount ? tag : -1;
}

// Key filtering of the column edits (letters only, shown in capitals) and of the first-row field (digits only).
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && tagOf(watched) >= 0) {
        // The edit holds one letter: select it, so that the next letter typed replaces it.
        auto *edit = static_cast<QLineEdit *>(watched);
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && (watched == edFirstRow || tagOf(watched) >= 0)) {
            stepUpDown(watched, key == Qt::Key_Up ? TUpDown::btNext : TUpDown::btPrev);
            return true;
        }
        const QString text = keyEvent->text();
        // The Delete key arrives with U+007F on Linux; it edits, it types nothing.
        const bool deleteKey = key == Qt::Key_Delete || text == QChar(0x7F);
        if (text.size() == 1 && !deleteKey && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = text.at(0);
            if (watched == edFirstRow) {
                if (!(c >= u'0' && c <= u'9') && !isControlCharacter(c))
                    return true;
            } else if (tagOf(watched) >= 0) {
                if (c >= u'a' && c <= u'z') {
                    c = QChar(c.unicode() - 32);
                    QKeyEvent upper(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), QString(c),
                                    keyEvent->isAutoRepeat(), ushort(keyEvent->count()));
                    QCoreApplication::sendEvent(watched, &upper);
                    return true;
                }
                if (!(c >= u'A' && c <= u'Z') && !isControlCharacter(c))
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::edNumberChange()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    const int tag = tagOf(edit);
    if (tag < 0 || edit->parentWidget() != grbColumns)
        return;
    const QString upper = edit->text().toUpper();
    if (upper != edit->text()) {
        edit->setText(upper); // shown in capitals; the change comes back here
        return;
    }
    // Only the first character counts; anything but a letter (a pasted digit, say) maps to no column.
    const int n = columnNumberOfLetter(upper);
    ColumnNumbers[tag] = n;
    m_columns[tag].upDown->setPosition(n);
}

void TForm1::udNumberClick(TUpDown::Button button)
{
    auto *upDown = qobject_cast<TUpDown *>(sender());
    if (!upDown)
        return;
    const int p = upDown->position();
    int value;
    if (button == TUpDown::btNext)
        value = p >= upDown->maximum() ? upDown->minimum() : p + 1;
    else
        value = p <= upDown->minimum() ? upDown->maximum() : p - 1;
    ShowColumnLetter(upDown, value);
}

void TForm1::stepUpDown(QObject *edit, TUpDown::Button button)
{
    if (edit == edFirstRow) {
        udFirstRowClick(button);
        return;
    }
    const int tag = tagOf(edit);
    TUpDown *upDown = m_columns[tag].upDown;
    if (upDown->isEnabled())
        Q_EMIT upDown->clicked(button); // as a click on its arrow: the column handler moves the letter
}

void TForm1::ShowColumnLetter(TUpDown *upDown, int value)
{
    const QString name = QLatin1String(ControlPrefixes[1]) + upDown->objectName().mid(2);
    if (auto *edit = grbColumns->findChild<QLineEdit *>(name))
        edit->setText(columnLetter(value));
}

void TForm1::chNumberClick()
{
    auto *check = qobject_cast<QCheckBox *>(sender());
    const int tag = tagOf(check);
    if (tag < 0)
        return;
    m_columns[tag].edit->setEnabled(check->isChecked());
    m_columns[tag].upDown->setEnabled(check->isChecked());
}

void TForm1::grbDataTypeClick()
{
    const int t = dataTypeIndex();
    chbIncludeResource->setEnabled(includeResourceAvailable(t));
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        if (!columnFollowsDataType(column))
            continue;
        const bool enabled = columnAvailable(column, t, chbIncludeResource->isChecked());
        m_columns[i].check->setEnabled(enabled);
        m_columns[i].edit->setEnabled(enabled);
        m_columns[i].upDown->setEnabled(enabled);
    }
}

void TForm1::chbIncludeResourceClick()
{
    QCheckBox *resCount = m_columns[scResCount].check;
    const bool enabled = columnAvailable(scResCount, dataTypeIndex(), chbIncludeResource->isChecked());
    resCount->setEnabled(enabled);
    if (!enabled)
        resCount->setChecked(false);
}

void TForm1::edFirstRowChange()
{
    const QString text = edFirstRow->text();
    if (text.isEmpty())
        return; // the user is retyping the number
    const long long value = VarToInt64Def(Variant(text), 0);
    const int position = int(std::clamp<long long>(value, udFirstRow->minimum(), udFirstRow->maximum()));
    udFirstRow->setPosition(position);
    if (value != position)
        edFirstRow->setText(QString::number(position));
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
    m_previewModel->setSheet(nullptr, currentRequest());
    m_sheets.clear();
    ComboBox1->clear();
    ComboBox1->setCurrentIndex(-1);
    Edit1->setToolTip(Edit1->text());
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
            m_windowSettings.addRecentFile(QFileInfo(fileName).absoluteFilePath());
        } catch (const Exception &e) {
            showMessage(e.message());
        }
    } else if (!fileName.isEmpty()) {
        StatusBar->show();
        StatusBar->showMessage(ExcelMessages::fileNotFound(fileName));
    } else {
        StatusBar->clearMessage();
    }
    ActionList2Update();
}

void TForm1::ActionList2Update()
{
    const bool idle = !ProcessFlag;
    actExecute->setEnabled(idle && QFileInfo(workbookFileName()).isFile() && !ComboBox1->currentText().isEmpty());
    actStop->setEnabled(ProcessFlag);
    actOpenFiles->setEnabled(idle);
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
    ProcessFlag = false;
    ActionList2Update();
}

void TForm1::actExecuteExecute()
{
    if (ProcessFlag || !actExecute->isEnabled())
        return;
    QString fileName;
    if (m_saveFileNameProvider) {
        fileName = m_saveFileNameProvider();
    } else {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("XML (*.XML *.xml)"));
        dialog.setDefaultSuffix(QStringLiteral("XML"));
        const QString proposed = proposedOutputFileName();
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().constFirst();
    }
    if (fileName.isEmpty())
        return;
    executeTo(fileName);
}

ExportRequest TForm1::currentRequest() const
{
    // The run takes the columns as the edits last gave them (0 for a cleared edit) and the first row
    // as typed.
    ExportSettings choices = currentSettings();
    choices.columns = ColumnNumbers;
    ExportRequest request = makeExportRequest(choices, workbookFileName(), ComboBox1->currentText(), QString());
    request.firstRow = VarToInt64Def(Variant(edFirstRow->text()), 1);
    return request;
}

void TForm1::loadPreview()
{
    m_previewTimer->stop();
    const QString sheetName = ComboBox1->currentText();
    const QString fileName = workbookFileName();
    if (sheetName.isEmpty() || !QFileInfo(fileName).isFile()) {
        m_previewModel->setSheet(nullptr, currentRequest());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_previewModel->setSheet(m_sheets.sheet(fileName, sheetName), currentRequest());
        applyPreviewSpans();
        // Wide enough for the longest class text; measuring the column would classify every row.
        m_preview->setColumnWidth(0, m_preview->fontMetrics().horizontalAdvance(QStringLiteral("ресурсная строка → 0000")) + 12);
    } catch (const Exception &e) {
        // The preview is a help, not a step: its failure goes to the status bar, the run will say it again.
        m_previewModel->setSheet(nullptr, currentRequest());
        StatusBar->show();
        StatusBar->showMessage(e.message());
    }
    QApplication::restoreOverrideCursor();
}

void TForm1::applyPreviewSpans()
{
    m_preview->clearSpans();
    const SheetSnapshot *sheet = m_previewModel->sheet();
    if (!sheet)
        return;
    // Rows are listed from row 1 on, so a row's list index is its number - 1; column 0 holds the class.
    const int rows = sheet->rowCount();
    const int columns = sheet->columnCount();
    int shown = 0;
    for (const CellRange &merge : sheet->merges()) {
        if (merge.firstRow > rows || merge.firstColumn > columns || ++shown > maxPreviewSpans)
            continue;
        const int rowSpan = std::min(merge.lastRow, rows) - merge.firstRow + 1;
        const int columnSpan = std::min(merge.lastColumn, columns) - merge.firstColumn + 1;
        if (rowSpan > 1 || columnSpan > 1)
            m_preview->setSpan(merge.firstRow - 1, merge.firstColumn, rowSpan, columnSpan);
    }
}

void TForm1::schedulePreviewUpdate()
{
    if (m_previewModel && m_previewModel->sheet())
        m_previewTimer->start();
}

void TForm1::updatePreview()
{
    m_previewModel->setRequest(currentRequest());
}

void TForm1::previewHeaderClicked(int section)
{
    if (section < 1 || section > 26 || ProcessFlag)
        return;
    delete m_previewMenu;
    m_previewMenu = new QMenu(this);
    m_previewMenu->setObjectName(QStringLiteral("mnuPreviewColumn"));
    m_previewMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    m_previewMenu->addSection(QStringLiteral("Столбец %1").arg(columnLetter(section)));
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        QAction *item = m_previewMenu->addAction(specColumnDescription(column));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(m_columns[i].check->isChecked() && ColumnNumbers[i] == section);
        item->setEnabled(m_columns[i].check->isEnabled());
        connect(item, &QAction::triggered, this, [this, column, section] { assignColumn(column, section); });
    }
    const QHeaderView *header = m_preview->horizontalHeader();
    m_previewMenu->popup(header->mapToGlobal(QPoint(header->sectionViewportPosition(section), header->height())));
}

void TForm1::assignColumn(TSpecColumn column, int number)
{
    m_columns[column].check->setChecked(true);
    m_columns[column].edit->setText(columnLetter(number));
}

void TForm1::executeTo(const QString &fileName)
{
    if (ProcessFlag)
        return;
    ExportRequest request = currentRequest();
    request.outputFileName = fileName;

    ExportHooks hooks;
    hooks.showStatus = [this](const QString &text) {
        if (text.isEmpty()) {
            StatusBar->clearMessage();
            StatusBar->hide();
        } else {
            StatusBar->show();
            StatusBar->showMessage(text);
        }
    };
    hooks.startProgress = [this](int maximum) {
        ProgressBar1->setRange(0, std::max(1, maximum)); // a range of 0 would show a busy bar
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    };
    hooks.stepProgress = [this] { ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum())); };
    hooks.endProgress = [this] {
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
    };
    hooks.processEvents = [this] {
        ActionList2Update();
        QCoreApplication::processEvents();
    };
    // The cells that cannot be read are told together at the end, not one message box each.
    QStringList cellMessages;
    hooks.cellMessage = [&cellMessages, &request](const QString &message, const QString &cell) {
        cellMessages << cellMessageLine(request.workbookFileName, cell, message);
    };

    std::optional<ExportSummary> summary;
    QString error;
    try {
        summary = ExportRun(request, hooks, &m_sheets).execute(ProcessFlag);
    } catch (const Exception &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QStringLiteral("Экспорт прерван: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    ProcessFlag = false;
    StatusBar->hide();
    ActionList2Update();
    if (summary) {
        StatusBar->show();
        StatusBar->showMessage(RunReportDialog::summaryText(fileName, *summary));
        delete m_reportDialog;
        m_reportDialog = new RunReportDialog(fileName, *summary, cellMessages, this);
        m_reportDialog->open();
    } else {
        showMessage(cellMessages.isEmpty() ? error : error + QStringLiteral("\n\n") + cellMessages.join(QLatin1Char('\n')));
    }
    if (m_closeAfterRun)
        QTimer::singleShot(0, this, &QWidget::close);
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
