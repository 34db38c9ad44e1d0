/*
 * Builds the "Столбцы данных" group as one check box, one letter edit and one up-down per kind of
 * data, placed and initially set from the columnDesign table. Each triple carries its kind's
 * ordinal in the "tag" property, and its signals are re-emitted with that kind. The window
 * connects those signals back to takeEditedLetter, stepLetter and followCheckBox, so a change runs
 * as a round trip: an arrow shows a new letter in the edit, the edit's change stores the column
 * number and moves the up-down. The grid writes the column numbers into the window's
 * TColumnNumbers array, which it holds by reference.
 */
#include "ColumnGrid.h"

#include "ColumnRules.h"
#include "TypedKeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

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

constexpr int gridLines = 8;

// Check box, edit and up-down names are these prefixes plus the kind's short name.
// ShowColumnLetter depends on every prefix being two characters long.
const char *const ControlPrefixes[3] = {"ch", "ed", "ud"};
// Holds the kind's ordinal on all three controls; eventFilter reads it back to find the triple of
// an edit.
const char *const tagProperty = "tag";

} // namespace

ColumnGrid::ColumnGrid(TColumnNumbers &columnNumbers, QWidget *parent)
    : QGroupBox(QStringLiteral("Столбцы данных"), parent), m_columnNumbers(columnNumbers)
{
    setObjectName(QStringLiteral("grbColumns"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        const QString name = specColumnShortName(column);
        const ColumnDesign &design = columnDesign[i];
        Triple &t = m_triples[i];
        t.check = new QCheckBox(specColumnCaption(column), this);
        t.check->setObjectName(QLatin1String(ControlPrefixes[0]) + name);
        t.check->setChecked(design.checked);
        t.check->setProperty(tagProperty, i);
        t.edit = new QLineEdit(this);
        t.edit->setObjectName(QLatin1String(ControlPrefixes[1]) + name);
        t.edit->setProperty(tagProperty, i);
        t.edit->setFixedWidth(32);
        t.edit->setAlignment(Qt::AlignCenter);
        t.edit->setMaxLength(1);
        // Lets eventFilter see the edit's key and focus events before the edit handles them.
        t.edit->installEventFilter(this);
        t.upDown = new TUpDown(this);
        t.upDown->setObjectName(QLatin1String(ControlPrefixes[2]) + name);
        t.upDown->setProperty(tagProperty, i);
        // 26 positions, one per letter, which stepLetter wraps around.
        t.upDown->setRange(1, 26);
        t.upDown->setPosition(1);
        for (QWidget *w : {static_cast<QWidget *>(t.check), static_cast<QWidget *>(t.edit),
                           static_cast<QWidget *>(t.upDown)}) {
            // The design's enabled state applies to the whole triple, so a disabled kind shows no
            // usable edit or arrows.
            w->setEnabled(design.enabled);
            w->setToolTip(specColumnDescription(column));
        }
        const int row = design.gridLine - 1;
        const int col = design.gridColumn * 4;
        grid->addWidget(t.check, row, col);
        grid->addWidget(t.edit, row, col + 1);
        grid->addWidget(t.upDown, row, col + 2);
        // Each lambda captures its kind, so a single window handler serves all triples.
        connect(t.check, &QCheckBox::toggled, this, [this, column] { Q_EMIT checkBoxToggled(column); });
        connect(t.edit, &QLineEdit::textChanged, this, [this, column] { Q_EMIT editChanged(column); });
        connect(t.upDown, &TUpDown::clicked, this,
                [this, column](TUpDown::Button button) { Q_EMIT upDownClicked(column, button); });
    }
    for (int col = 0; col < 3; ++col)
        grid->setColumnStretch(col * 4 + 3, 1);
    grid->setRowStretch(gridLines, 1);
}

QList<QWidget *> ColumnGrid::tabChain() const
{
    QList<QWidget *> chain;
    for (int gridColumn = 0; gridColumn < 3; ++gridColumn) {
        for (int line = 1; line <= gridLines; ++line) {
            for (int i = 0; i < SpecColumnCount; ++i) {
                if (columnDesign[i].gridColumn == gridColumn && columnDesign[i].gridLine == line)
                    chain << m_triples[i].check << m_triples[i].edit;
            }
        }
    }
    return chain;
}

void ColumnGrid::takeEditedLetter(TSpecColumn column)
{
    QLineEdit *edit = m_triples[column].edit;
    const QString upper = edit->text().toUpper();
    if (upper != edit->text()) {
        // Without this return, the lower-case pass would also store a number; the second pass,
        // with capitals, does it instead.
        edit->setText(upper); // shown in capitals; the change comes back here
        return;
    }
    // Only the first character counts; anything but a letter (a pasted digit, say) maps to no column.
    const int n = columnNumberOfLetter(upper);
    // Stored before the up-down moves, so that whatever listens to the up-down already sees the
    // new number.
    m_columnNumbers[column] = n;
    m_triples[column].upDown->setPosition(n);
}

// Position 26 with btNext wraps to 1, and position 1 with btPrev wraps to 26. Only the edit's text
// changes here; the up-down moves when that change reaches takeEditedLetter.
void ColumnGrid::stepLetter(TSpecColumn column, TUpDown::Button button)
{
    TUpDown *upDown = m_triples[column].upDown;
    const int p = upDown->position();
    int value;
    if (button == TUpDown::btNext)
        value = p >= upDown->maximum() ? upDown->minimum() : p + 1;
    else
        value = p <= upDown->minimum() ? upDown->maximum() : p - 1;
    ShowColumnLetter(upDown, value);
}

void ColumnGrid::ShowColumnLetter(TUpDown *upDown, int value)
{
    // An up-down named "ud" plus a short name maps to the edit "ed" plus that name. If no such
    // edit exists, nothing is shown.
    const QString name = QLatin1String(ControlPrefixes[1]) + upDown->objectName().mid(2);
    if (auto *edit = findChild<QLineEdit *>(name))
        edit->setText(columnLetter(value));
}

// The check box itself keeps its enabled state; only its edit and up-down follow it.
void ColumnGrid::followCheckBox(TSpecColumn column)
{
    const bool checked = m_triples[column].check->isChecked();
    m_triples[column].edit->setEnabled(checked);
    m_triples[column].upDown->setEnabled(checked);
}

void ColumnGrid::applyDataType(int dataType, bool includeResource)
{
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        if (!columnFollowsDataType(column))
            continue;
        // All three controls take the same state, whatever the check box holds.
        const bool enabled = columnAvailable(column, dataType, includeResource);
        m_triples[i].check->setEnabled(enabled);
        m_triples[i].edit->setEnabled(enabled);
        m_triples[i].upDown->setEnabled(enabled);
    }
}

void ColumnGrid::applyIncludeResource(int dataType, bool includeResource)
{
    QCheckBox *resCount = m_triples[scResCount].check;
    const bool enabled = columnAvailable(scResCount, dataType, includeResource);
    resCount->setEnabled(enabled);
    // Unchecking emits toggled, which through checkBoxToggled and the window also disables this
    // kind's edit and up-down.
    if (!enabled)
        resCount->setChecked(false);
}

void ColumnGrid::assignColumn(TSpecColumn column, int number)
{
    // Checked first, so that the edit is enabled by followCheckBox before its text changes. The
    // new text then reaches takeEditedLetter and stores the number.
    m_triples[column].check->setChecked(true);
    m_triples[column].edit->setText(columnLetter(number));
}

void ColumnGrid::loadSettings(const ExportSettings &settings)
{
    for (int i = 0; i < SpecColumnCount; ++i) {
        // The column numbers take the stored values directly, because the letters shown below pass
        // back through takeEditedLetter only once every up-down is set.
        m_columnNumbers[i] = settings.columns[i];
        m_triples[i].upDown->setPosition(settings.columns[i]);
        m_triples[i].check->setChecked(settings.checked[i]);
    }
    for (const Triple &t : m_triples)
        ShowColumnLetter(t.upDown, t.upDown->position());
}

void ColumnGrid::showColumns(const ExportSettings &settings)
{
    loadSettings(settings);
    for (const Triple &t : m_triples) {
        // isEnabledTo(this) ignores whether the grid itself is disabled, so a fill made during a
        // run still gives each triple its own state.
        const bool on = t.check->isChecked() && t.check->isEnabledTo(this);
        t.edit->setEnabled(on);
        t.upDown->setEnabled(on);
    }
}

void ColumnGrid::storeSettings(ExportSettings &settings) const
{
    for (int i = 0; i < SpecColumnCount; ++i) {
        // Positions, not m_columnNumbers, are stored, so a cleared edit saves the last letter its
        // up-down held.
        settings.columns[i] = m_triples[i].upDown->position();
        settings.checked[i] = m_triples[i].check->isChecked();
    }
}

bool ColumnGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    bool ok = false;
    const int tag = edit ? edit->property(tagProperty).toInt(&ok) : -1;
    // Only an edit that really is its tag's triple edit is handled; everything else goes straight
    // to the base filter.
    if (!ok || tag < 0 || tag >= SpecColumnCount || m_triples[tag].edit != edit)
        return QGroupBox::eventFilter(watched, event);
    // The selection is deferred to the event loop, so it runs after the edit has finished handling
    // its own focus event.
    if (event->type() == QEvent::FocusIn) {
        // The edit holds one letter: select it, so that the next letter typed replaces it.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress && edNumberKeyPress(edit, TSpecColumn(tag), static_cast<QKeyEvent *>(event))) {
        // The key was handled or rejected, so the edit never sees it.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

bool ColumnGrid::edNumberKeyPress(QLineEdit *edit, TSpecColumn column, QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        TUpDown *upDown = m_triples[column].upDown;
        // Up gives btNext and Down gives btPrev. The key is swallowed even when the up-down is
        // disabled.
        if (upDown->isEnabled()) // as a click on its arrow: the column handler moves the letter
            Q_EMIT upDown->clicked(key == Qt::Key_Up ? TUpDown::btNext : TUpDown::btPrev);
        return true;
    }
    const std::optional<QChar> typed = typedCharacter(*event);
    if (!typed)
        return false;
    const QChar c = *typed;
    if (c >= u'a' && c <= u'z') {
        // Lower case to capital by code: 'q' (113) becomes 'Q' (81). The new event passes through
        // this filter again, where the capital is let through to the edit.
        QKeyEvent upper(QEvent::KeyPress, event->key(), event->modifiers(), QString(QChar(c.unicode() - 32)),
                        event->isAutoRepeat(), ushort(event->count()));
        QCoreApplication::sendEvent(edit, &upper);
        return true;
    }
    // Keys without a typed character go to the edit unchanged. Of typed ones, only A to Z and
    // those isControlCharacter accepts get through.
    return !(c >= u'A' && c <= u'Z') && !isControlCharacter(c);
}
