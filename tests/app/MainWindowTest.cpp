/*
 * Exercises the main window, TForm1: its defaults and settings file, the column-letter and
 * first-row fields, availability by data type, drops and the file field, runs with stop, close and
 * the report dialog, the preview and the worker that reads sheets. Each test builds a window on a
 * settings file in a fresh temporary folder and gathers its messages in m_messages instead of
 * message boxes. Runs go through executeTo, which takes the output path directly, or through
 * actExecute with a save-file-name provider. HeldReads replaces the sheet reader, so a test can
 * hold a read on the worker, release it, and see whether its cancel flag was set. Waits on
 * background work use QTRY_ macros or semaphores bounded at five seconds.
 */
#include "TestSupport.h"
#include "ColumnRules.h"
#include "ExcelRow.h"
#include "ExportRun.h"
#include "Main.h"
#include "PreviewModel.h"
#include "RowClassifier.h"
#include "RunReportDialog.h"
#include "SheetSnapshot.h"
#include "QtTranslations.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QStatusBar>
#include <QTableView>
#include <QTranslator>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Holds the fixtures used below: export-rules and second in both xlsx and xls form, plus
// unreadable-cell.xlsx.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine");

// Types text key by key, as QTest::keyClicks does, for any characters (keyClicks takes ASCII only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a press and a release with key code 0, so the receiver has only
    // the event's text to go by; this is how Cyrillic reaches the edits.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Receives the URLs the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled in call order, so a test can compare the whole list of opened URLs.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this slot by the name passed to setUrlHandler, so the name must stay
    // "open".
    void open(const QUrl &url) { urls << url; }
};

// Reads the window's sheets, counted; a read of the sheet named held waits until the test lets it go
// (or its cancel flag is set) and then reads the whole sheet all the same, as a read that noticed its
// cancel too late would.
struct HeldReads
{
    // Only reads of this sheet wait; every other sheet is read at once.
    QString held;
    // Atomic because the worker thread increments it while the test thread reads it; every call
    // counts, held or not.
    std::atomic<int> reads{0};
    // Written by the held read once it stops waiting: true only if the cancel flag was set by
    // then.
    std::atomic<bool> sawCancel{false};
    // The held read releases started when it begins, so the test can know it is under way; the
    // test releases release to let it finish.
    QSemaphore started, release;

    SheetCache::Reader reader()
    {
        // The lambda keeps a pointer to this object, so a HeldReads must outlive the window; tests
        // declare it before the window so it is destroyed after it.
        return [this](const QString &file, const QString &sheet, const std::atomic<bool> *cancel) {
            ++reads;
            if (sheet == held) {
                // Announces the held read before it waits, which is what the tests' tryAcquire on
                // started waits for.
                started.release();
                QDeadlineTimer deadline(5000);
                // Polls every 5 ms for the release or the cancel flag and gives up after 5000 ms,
                // so a test that never releases cannot keep the worker waiting forever.
                while (!release.tryAcquire(1, 5) && !(cancel && cancel->load()) && !deadline.hasExpired()) {
                }
                // A null flag means the read cannot be cancelled, and that records false.
                sawCancel = cancel && cancel->load();
            }
            // The whole sheet is read even after a cancel, so the window itself must drop a result
            // it no longer wants.
            return SheetSnapshot::read(file, sheet);
        };
    }
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init for every test; its destruction removes the folder together with the
    // settings file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Messages the window would have shown; a test expecting a silent run compares this list with
    // an empty one.
    QStringList m_messages;

    // The one settings path used by every window of a test, so a later window reads what an
    // earlier one saved.
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("Setting.ini")); }

    std::unique_ptr<TForm1> makeWindow()
    {
        // This constructor uses the window's own sheet reader.
        auto window = std::make_unique<TForm1>(settingsFile());
        window->setMessageHandler([this](const QString &message) { m_messages << message; });
        return window;
    }

    // Looks up a control by object name and aborts the whole test process if it is missing:
    // QVERIFY returns from the function it is in, so it cannot be used in a function that returns
    // a value.
    template <class T>
    static T *child(TForm1 &window, const char *name)
    {
        T *w = window.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    static QAction *action(TForm1 &window, const char *name) { return child<QAction>(window, name); }

    // Picks the export fixture and its first sheet, as a user does.
    static void chooseExportRules(TForm1 &window)
    {
        // Setting the file field is what loads the sheet list.
        child<QLineEdit>(window, "Edit1")->setText(dataDir + QStringLiteral("/export-rules.xlsx"));
        // Index 0 of this workbook is the sheet "Смета".
        child<QComboBox>(window, "ComboBox1")->setCurrentIndex(0);
    }

    std::unique_ptr<TForm1> makeWindow(HeldReads &reads)
    {
        // Hands the test's reader to the window, so every sheet read goes through HeldReads.
        auto window = std::make_unique<TForm1>(settingsFile(), reads.reader());
        window->setMessageHandler([this](const QString &message) { m_messages << message; });
        return window;
    }

    // A window on the sheet "Смета" of the export fixture with the first data row given.
    std::unique_ptr<TForm1> windowOnRowsSheet(const QString &firstRow = QStringLiteral("3"))
    {
        // Without a shown window there is no event loop in the way; the choices are made directly.
        auto w = makeWindow();
        chooseExportRules(*w);
        // The default of "3" is the first data row the export-rules fixture expects; tests pass
        // "1" to start from the top.
        child<QLineEdit>(*w, "edFirstRow")->setText(firstRow);
        return w;
    }

    // Runs the export with "Стоп" pressed as soon as it can be.
    static void executeStoppedAtOnce(TForm1 &w, const QString &output)
    {
        // Stop becomes enabled once the run has taken the processing state, and triggering it then
        // stops the run as early as possible.
        QAction *stop = action(w, "actStop");
        // The connection's context is stop itself, so it goes away with the action if the window
        // is destroyed first.
        const auto connection = connect(stop, &QAction::enabledChanged, stop, [stop](bool enabled) {
            if (enabled)
                stop->trigger();
        });
        // executeTo returns only when the run is over, so the stop has happened in between.
        w.executeTo(output);
        // Disconnecting here keeps later runs in the same test from being stopped too.
        disconnect(connection);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages.clear();
    }

    // Without a settings file every control shows its default, and closing writes the whole
    // default set.
    void defaults_without_settings_file()
    {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Экспорт спецификации из Excel в XML QV"));
        QCOMPARE(child<QLineEdit>(*w, "edFirstRow")->text(), QStringLiteral("1"));
        QCOMPARE(w->priceLevelIndex(), 0);
        QCOMPARE(w->dataTypeIndex(), 0);
        QVERIFY(!child<QCheckBox>(*w, "chbIncludeResource")->isChecked());
        QVERIFY(child<QCheckBox>(*w, "chbIncludeResource")->isEnabled());
        // Each column kind has check box, edit and up-down named with "ch", "ed" and "ud" plus its
        // short name, a tag equal to its index, the default letter A plus the index, and the
        // 1-based number of that letter in ColumnNumbers.
        for (int i = 0; i < SpecColumnCount; ++i) {
            const auto column = TSpecColumn(i);
            const QString name = specColumnShortName(column);
            QVERIFY2(w->columnCheckBox(column)->isChecked(), qPrintable(name));
            QCOMPARE(w->columnCheckBox(column)->objectName(), QStringLiteral("ch") + name);
            QCOMPARE(w->columnEdit(column)->objectName(), QStringLiteral("ed") + name);
            QCOMPARE(w->columnUpDown(column)->objectName(), QStringLiteral("ud") + name);
            QCOMPARE(w->columnEdit(column)->property("tag").toInt(), i);
            QCOMPARE(w->columnUpDown(column)->property("tag").toInt(), i);
            QCOMPARE(w->columnEdit(column)->text(), QString(QChar('A' + i)));
            QCOMPARE(w->ColumnNumbers[i], i + 1);
            // Check-box availability under the default data type follows columnAvailable.
            QCOMPARE(w->columnCheckBox(column)->isEnabled(), columnAvailable(column, dtRates, false));
        }
        // With no workbook chosen, only opening files is possible.
        QVERIFY(!action(*w, "actExecute")->isEnabled());
        QVERIFY(!action(*w, "actStop")->isEnabled());
        QVERIFY(action(*w, "actOpenFiles")->isEnabled());
        QVERIFY(!child<QWidget>(*w, "ProgressBar1")->isVisible());

        w->close();
        // Closing writes the settings even though none were read, with sections in a fixed order
        // and CRLF line ends.
        const QByteArray saved = readAll(settingsFile());
        // The file begins with the first row, the resource option, the data type and the price
        // level, then the column numbers in [CommentText].
        QVERIFY(saved.startsWith("[FirstRow]\r\nValue=1\r\n[IncludeResource]\r\nValue=0\r\n[DataType]\r\n"
                                 "DataTypeItemIndex=0\r\n[PriceLevel]\r\nPriceLevelIndex=0\r\n[CommentText]\r\n0=1\r\n"));
        // Column numbers are stored as numbers, not letters: column index 16 holds 17, which is Q;
        // [CheckBoxChecked] follows it.
        QVERIFY(saved.contains("16=17\r\n[CheckBoxChecked]\r\n0=1\r\n"));
        // The window's own sections follow the complete set of the export's, our own section last.
        QVERIFY(saved.contains("16=1\r\n[SpecExport]\r\nLastRow=0\r\nSkipTotals=0\r\n[Window]\r\nGeometry="));
        // An empty recent-file list still writes its section, with one empty entry.
        QVERIFY(saved.contains("\r\n[RecentFiles]\r\n0=\r\n"));
    }

    // A settings file written by hand is read into the controls, and its values are written back
    // on close.
    void stored_settings_pass_through_the_controls()
    {
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file uses LF line ends; the read accepts them, and the saved file below uses CRLF.
        file.write("[FirstRow]\nValue=25\n[IncludeResource]\nValue=1\n[DataType]\nDataTypeItemIndex=2\n"
                   "[PriceLevel]\nPriceLevelIndex=1\n[CommentText]\n0=0\n1=40\n15=3\n[CheckBoxChecked]\n5=0\n15=1\n"
                   "[SpecExport]\nLastRow=30\nSkipTotals=1\n");
        file.close();
        auto w = makeWindow();
        QCOMPARE(child<QLineEdit>(*w, "edFirstRow")->text(), QStringLiteral("25"));
        QCOMPARE(w->dataTypeIndex(), 2);
        QCOMPARE(w->priceLevelIndex(), 1);
        QVERIFY(child<QCheckBox>(*w, "chbIncludeResource")->isChecked());
        // The resource option keeps its tick from the file but is disabled under the stored data
        // type.
        QVERIFY(!child<QCheckBox>(*w, "chbIncludeResource")->isEnabled()); // materials
        QCOMPARE(w->columnEdit(scNumber)->text(), QStringLiteral("A"));
        // Code column number 40 comes out as Z, the last letter the field accepts.
        QCOMPARE(w->columnEdit(scCode)->text(), QStringLiteral("Z"));
        // Key 5=0 in [CheckBoxChecked] unticks the caption, which also disables its edit.
        QVERIFY(!w->columnCheckBox(scCaption)->isChecked());
        QVERIFY(!w->columnEdit(scCaption)->isEnabled());
        QVERIFY(w->columnCheckBox(scResCount)->isEnabled());
        QVERIFY(w->columnCheckBox(scResCount)->isChecked());
        // Number 3 for the resource count shows as C.
        QCOMPARE(w->columnEdit(scResCount)->text(), QStringLiteral("C"));
        QVERIFY(w->columnCheckBox(scPrice)->isEnabled());
        QVERIFY(!w->columnCheckBox(scPZ)->isEnabled());
        // The run options read from [SpecExport] reach the request.
        QCOMPARE(w->currentRequest().lastRow, 30);
        QVERIFY(w->currentRequest().skipTotals);
        w->close();
        const QByteArray saved = readAll(settingsFile());
        // Column A is written back as 1 and the code's 40 as 26, the value the field actually
        // held.
        QVERIFY(saved.contains("[CommentText]\r\n0=1\r\n1=26\r\n"));
        QVERIFY(saved.contains("[FirstRow]\r\nValue=25\r\n"));
        // Keys already in the file keep their order and missing ones are appended, so 0=1 follows
        // 5=0 and 15=1.
        QVERIFY(saved.contains("[CheckBoxChecked]\r\n5=0\r\n15=1\r\n0=1\r\n"));
        // The choices the window has no control for go into its runs and back into the file unchanged.
        QVERIFY(saved.contains("[SpecExport]\r\nLastRow=30\r\nSkipTotals=1\r\n"));
    }

    // Each row gives what is typed, what the edit then shows, and the resulting 1-based column
    // number.
    void typing_column_letters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("column");
        // A lower-case letter is upper-cased.
        QTest::newRow("lower-case letter") << QStringLiteral("b") << QStringLiteral("B") << 2;
        QTest::newRow("capital") << QStringLiteral("Z") << QStringLiteral("Z") << 26;
        // Digits, punctuation and Cyrillic are refused: the edit stays empty and the column number
        // stays 0.
        QTest::newRow("digit") << QStringLiteral("1") << QString() << 0;
        QTest::newRow("punctuation") << QStringLiteral("!-.") << QString() << 0;
        QTest::newRow("Cyrillic") << QStringLiteral("б") << QString() << 0;
        // The edit holds one letter, so the second key is dropped.
        QTest::newRow("two letters: the edit holds one") << QStringLiteral("ab") << QStringLiteral("A") << 1;
    }

    void typing_column_letters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, column);
        auto w = makeWindow();
        QLineEdit *edit = w->columnEdit(scUnit);
        // After clearing, the mapping is 0 while the up-down stays at 1, its minimum.
        edit->clear();
        QCOMPARE(w->ColumnNumbers[scUnit], 0);
        QCOMPARE(w->columnUpDown(scUnit)->position(), 1);
        // typeText instead of keyClicks, since keyClicks cannot send the Cyrillic row.
        typeText(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(w->ColumnNumbers[scUnit], column);
        // The up-down follows the typed letter but never goes below 1.
        QCOMPARE(w->columnUpDown(scUnit)->position(), std::max(column, 1));
    }

    void delete_key_edits_column_and_first_row_fields()
    {
        // On Linux the Delete key arrives with the character U+007F.
        auto pressDelete = [](QLineEdit *edit) {
            // The cursor at the start makes Delete remove the first character.
            edit->setCursorPosition(0);
            // The event carries both the Delete key and the text U+007F, and the edits must treat
            // it as deletion, not as a typed character to refuse.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
            QApplication::sendEvent(edit, &press);
        };
        auto w = makeWindow();
        QLineEdit *column = w->columnEdit(scUnit);
        column->setText(QStringLiteral("C"));
        pressDelete(column);
        // Deleting the only letter leaves the edit empty and unmaps the column.
        QCOMPARE(column->text(), QString());
        QCOMPARE(w->ColumnNumbers[scUnit], 0);
        auto *firstRow = child<QLineEdit>(*w, "edFirstRow");
        firstRow->setText(QStringLiteral("125"));
        pressDelete(firstRow);
        // In the first-row field the Delete key removes only the leading digit of "125".
        QCOMPARE(firstRow->text(), QStringLiteral("25"));
    }

    // An emptied column edit maps to 0 in the window but is stored in the settings as 1, column A.
    void cleared_column_is_unmapped_and_saved_as_a()
    {
        auto w = makeWindow();
        w->columnEdit(scComment)->clear();
        QCOMPARE(w->ColumnNumbers[scComment], 0);
        // Text set by program, as a paste would be, goes through the same check as typing, so "1"
        // is refused.
        w->columnEdit(scComment)->setText(QStringLiteral("1")); // pasted, not typed
        QCOMPARE(w->ColumnNumbers[scComment], 0);
        w->close();
        // Column index 16, the comment, is written as 1 even though its mapping is 0.
        QVERIFY(readAll(settingsFile()).contains("\r\n16=1\r\n[CheckBoxChecked]"));
    }

    void up_down_moves_one_letter_and_wraps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("result");
        // The letters wrap around both ways: Z up gives A and A down gives Z.
        QTest::newRow("Z up") << QStringLiteral("Z") << true << QStringLiteral("A");
        QTest::newRow("A down") << QStringLiteral("A") << false << QStringLiteral("Z");
        QTest::newRow("C up") << QStringLiteral("C") << true << QStringLiteral("D");
        QTest::newRow("C down") << QStringLiteral("C") << false << QStringLiteral("B");
    }

    void up_down_moves_one_letter_and_wraps()
    {
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, result);
        auto w = makeWindow();
        // Shown, so the up-down's buttons have a geometry to be clicked.
        w->show();
        w->columnEdit(scMAT)->setText(start);
        TUpDown *upDown = w->columnUpDown(scMAT);
        QTest::mouseClick(up ? upDown->upButton() : upDown->downButton(), Qt::LeftButton);
        QCOMPARE(w->columnEdit(scMAT)->text(), result);
        // The column number is the letter's code minus 64, so A is 1 and Z is 26.
        QCOMPARE(w->ColumnNumbers[scMAT], int(result.at(0).unicode()) - 64);
        // The up-down's position and the column number stay equal.
        QCOMPARE(upDown->position(), w->ColumnNumbers[scMAT]);
    }

    void availability_follows_data_type()
    {
        auto w = makeWindow();
        // Each data type is set in turn, and every column's check box, edit and up-down must
        // follow columnAvailable.
        for (int dataType : {dtMaterials, dtMachines, dtRates}) {
            w->setDataTypeIndex(dataType);
            // The resource option is only available for rates.
            QCOMPARE(child<QCheckBox>(*w, "chbIncludeResource")->isEnabled(), dataType == dtRates);
            for (int i = 0; i < SpecColumnCount; ++i) {
                const auto column = TSpecColumn(i);
                // The resource count also depends on the resource option, which is checked
                // separately.
                if (column == scResCount)
                    continue;
                const bool expected = columnAvailable(column, dataType, false);
                QVERIFY2(w->columnCheckBox(column)->isEnabled() == expected,
                         qPrintable(QStringLiteral("%1 for data type %2").arg(specColumnShortName(column)).arg(dataType)));
                QCOMPARE(w->columnEdit(column)->isEnabled(), expected);
                QCOMPARE(w->columnUpDown(column)->isEnabled(), expected);
            }
        }
        // Clicking the radio button does the same.
        QTest::mouseClick(child<QRadioButton>(*w, "grbDataType2"), Qt::LeftButton);
        // Clicking the data-type radio button does the same as setDataTypeIndex.
        QCOMPARE(w->dataTypeIndex(), int(dtMaterials));
        QVERIFY(w->columnCheckBox(scPrice)->isEnabled());
        // For materials the price is available but the price ZPM column is not.
        QVERIFY(!w->columnCheckBox(scPriceZPM)->isEnabled());
    }

    void unchecked_column_keeps_following_the_data_type()
    {
        auto w = makeWindow();
        // Unticking a column disables its edit.
        w->columnCheckBox(scPZ)->setChecked(false);
        QVERIFY(!w->columnEdit(scPZ)->isEnabled());
        w->setDataTypeIndex(dtMachines);
        w->setDataTypeIndex(dtRates);
        // After a round trip through another data type the edit is enabled again, while the column
        // stays unticked.
        QVERIFY(w->columnEdit(scPZ)->isEnabled());
        QVERIFY(!w->columnCheckBox(scPZ)->isChecked());
    }

    // The resource option enables the resource-count column, and switching it off also unticks it.
    void resource_option_drives_resource_quantity()
    {
        auto w = makeWindow();
        auto *include = child<QCheckBox>(*w, "chbIncludeResource");
        QCheckBox *resCount = w->columnCheckBox(scResCount);
        include->setChecked(true);
        QVERIFY(resCount->isEnabled());
        resCount->setChecked(true);
        QVERIFY(w->columnEdit(scResCount)->isEnabled());
        include->setChecked(false);
        QVERIFY(!resCount->isEnabled());
        // Turning the option off clears the tick as well as disabling the box.
        QVERIFY(!resCount->isChecked());
        QVERIFY(!w->columnEdit(scResCount)->isEnabled());
        include->setChecked(true);
        QVERIFY(resCount->isEnabled());
        // Turning the option back on does not restore the tick that was cleared.
        QVERIFY(!resCount->isChecked());
    }

    void first_row_takes_digits_only()
    {
        auto w = makeWindow();
        auto *edit = child<QLineEdit>(*w, "edFirstRow");
        auto *upDown = child<TUpDown>(*w, "udFirstRow");
        edit->selectAll();
        // Anything that is not a digit is dropped, so "1x2-,5" becomes "125", and the up-down
        // follows.
        QTest::keyClicks(edit, QStringLiteral("1x2-,5"));
        QCOMPARE(edit->text(), QStringLiteral("125"));
        QCOMPARE(upDown->position(), 125);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0"));
        // 0 is below the minimum of 1, so both the field and the up-down show 1.
        QCOMPARE(upDown->position(), 1);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("99999"));
        // 99999 is clamped to 32767, the up-down's maximum.
        QCOMPARE(upDown->position(), 32767);
        QCOMPARE(edit->text(), QStringLiteral("32767"));
        w->show();
        QTest::mouseClick(upDown->upButton(), Qt::LeftButton);
        // The up button at the maximum leaves the value at 32767.
        QCOMPARE(edit->text(), QStringLiteral("32767"));
        QTest::mouseClick(upDown->downButton(), Qt::LeftButton);
        // The down button steps back by one, and 32766 is what the settings file stores on close.
        QCOMPARE(edit->text(), QStringLiteral("32766"));
        w->close();
        QVERIFY(readAll(settingsFile()).contains("[FirstRow]\r\nValue=32766\r\n"));
    }

    void drops_take_workbooks_only()
    {
        auto w = makeWindow();
        auto *edit1 = child<QLineEdit>(*w, "Edit1");
        auto *sheets = child<QComboBox>(*w, "ComboBox1");
        // Sends a drag-enter and then a drop with the given files as local URLs.
        auto drop = [&](const QStringList &files) {
            QMimeData mime;
            QList<QUrl> urls;
            for (const QString &f : files)
                urls << QUrl::fromLocalFile(f);
            mime.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &enter);
            // The enter is accepted even for files that are not workbooks; the filtering happens
            // at the drop.
            QVERIFY(enter.isAccepted());
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &event);
        };
        drop({m_dir->filePath(QStringLiteral("notes.txt"))});
        // A drop with no workbook leaves the file field empty.
        QCOMPARE(edit1->text(), QString());
        // The extension check ignores case, so BOOK.XLSX counts as a workbook.
        const QString upper = m_dir->filePath(QStringLiteral("BOOK.XLSX"));
        QVERIFY(QFile::copy(dataDir + QStringLiteral("/second.xlsx"), upper));
        drop({upper, m_dir->filePath(QStringLiteral("other.doc"))});
        // From the second drop only the workbook is taken, and its path also becomes the field's
        // tooltip.
        QCOMPARE(edit1->text(), upper);
        QCOMPARE(edit1->toolTip(), upper);
        QCOMPARE(sheets->count(), 2);
        // With two sheets none is preselected, so execute stays disabled.
        QCOMPARE(sheets->currentText(), QString()); // no sheet preselected
        QVERIFY(!action(*w, "actExecute")->isEnabled());

        QSignalSpy refills(sheets, &QComboBox::currentTextChanged);
        // When two workbooks are dropped, the last one is taken.
        drop({dataDir + QStringLiteral("/second.xls"), dataDir + QStringLiteral("/export-rules.xls")});
        QCOMPARE(edit1->text(), dataDir + QStringLiteral("/export-rules.xls"));
        // This workbook lists six sheets, in workbook order.
        QCOMPARE(sheets->count(), 6);
        QCOMPARE(sheets->itemText(0), QStringLiteral("Смета"));
        QCOMPARE(sheets->itemText(5), QStringLiteral("Пустой"));
        sheets->setCurrentIndex(0);
        QVERIFY(action(*w, "actExecute")->isEnabled());

        // A path that does not exist empties the sheet list without a message.
        edit1->setText(m_dir->filePath(QStringLiteral("nothing.xlsx")));
        QCOMPARE(sheets->count(), 0);
        QVERIFY(!action(*w, "actExecute")->isEnabled());
        QVERIFY(m_messages.isEmpty());
    }

    void unreadable_workbook_shows_its_message()
    {
        auto w = makeWindow();
        const QString bad = m_dir->filePath(QStringLiteral("bad.xls"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        // Bytes that are not a workbook give exactly one message naming the file, and the sheet
        // list stays empty.
        child<QLineEdit>(*w, "Edit1")->setText(bad);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(bad), qPrintable(m_messages[0]));
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->count(), 0);
    }

    void processing_state_leaves_only_stop()
    {
        auto w = makeWindow();
        child<QLineEdit>(*w, "Edit1")->setText(dataDir + QStringLiteral("/second.xlsx"));
        // Index 1 chooses one of the two sheets, which makes execute possible.
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(1);
        // ActionList2Update is called by hand to recompute the command states after the direct
        // change below.
        w->ActionList2Update();
        QVERIFY(action(*w, "actExecute")->isEnabled());
        // Setting ProcessFlag directly imitates a running export without starting one.
        w->ProcessFlag = true;
        w->ActionList2Update();
        QVERIFY(!action(*w, "actExecute")->isEnabled());
        QVERIFY(action(*w, "actStop")->isEnabled());
        QVERIFY(!action(*w, "actOpenFiles")->isEnabled());
        // During processing the workbook, price level and column groups are disabled, while the
        // data-type group stays enabled.
        QVERIFY(!child<QGroupBox>(*w, "grbExcelParams")->isEnabled());
        QVERIFY(!child<QGroupBox>(*w, "grbPriceLevel")->isEnabled());
        QVERIFY(!child<QGroupBox>(*w, "grbColumns")->isEnabled());
        QVERIFY(child<QGroupBox>(*w, "grbDataType")->isEnabled());
        action(*w, "actStop")->trigger();
        // Stop clears ProcessFlag and the command states recover at once.
        QVERIFY(!w->ProcessFlag);
        QVERIFY(action(*w, "actExecute")->isEnabled());
    }

    void command_states_follow_events_not_a_timer()
    {
        auto w = makeWindow();
        // No repeating timer may run, so every command state is updated by an event; single-shot
        // timers are allowed.
        for (const QTimer *timer : w->findChildren<QTimer *>())
            QVERIFY2(!timer->isActive() || timer->isSingleShot(), qPrintable(timer->objectName()));
        QAction *execute = action(*w, "actExecute");
        const QString book = m_dir->filePath(QStringLiteral("book.xlsx"));
        QVERIFY(QFile::copy(dataDir + QStringLiteral("/second.xlsx"), book));
        // A copy of the workbook, so the test can delete it and bring it back.
        child<QLineEdit>(*w, "Edit1")->setText(book);
        QVERIFY(!execute->isEnabled());
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(1);
        // The state changes inside the same call, without an event loop in between.
        QVERIFY(execute->isEnabled()); // no event loop in between

        // A workbook gone since the last refresh is noticed when the command is given.
        int asked = 0;
        // Counts how often a file name is asked for; the second half expects no asking.
        w->setSaveFileNameProvider([&] {
            ++asked;
            return m_dir->filePath(QStringLiteral("out.xml"));
        });
        // The workbook is removed after execute was enabled, so only the check at trigger time can
        // notice it.
        QVERIFY(QFile::remove(book));
        execute->trigger();
        // A missing workbook stops the command before any file name is asked, disables execute and
        // shows no message.
        QCOMPARE(asked, 0);
        QVERIFY(!execute->isEnabled());
        QVERIFY(m_messages.isEmpty());

        // Its coming back in its folder is noticed while the window waits.
        QVERIFY(QFile::copy(dataDir + QStringLiteral("/second.xlsx"), book));
        // The copy back is noticed by watching the workbook's folder, which needs the event loop
        // that QTRY_VERIFY runs.
        QTRY_VERIFY(execute->isEnabled());
        QVERIFY(QFile::remove(book));
        // Removing it again is noticed the same way.
        QTRY_VERIFY(!execute->isEnabled());
    }

    void execute_writes_the_file_and_stop_cuts_it_short()
    {
        auto w = windowOnRowsSheet();
        // The output's upper-case extension is kept as it was given.
        const QString output = m_dir->filePath(QStringLiteral("out.XML"));
        int asked = 0;
        // The first call returns an empty name, which counts as a cancelled dialog; the second
        // returns the output path.
        w->setSaveFileNameProvider([&] {
            ++asked;
            return asked == 1 ? QString() : output;
        });
        action(*w, "actExecute")->trigger(); // the dialog is cancelled
        QCOMPARE(asked, 1);
        // A cancelled dialog writes nothing.
        QVERIFY(!QFile::exists(output));
        action(*w, "actExecute")->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
        const QByteArray whole = readAll(output);
        // The complete run writes the chapter heading of section 3.
        QVERIFY(whole.contains("<Chapter Caption=\"Раздел 3. Фундаменты\" SysID=\"3\">"));
        QVERIFY(!w->ProcessFlag);
        // Once the run is over the processing state is cleared and the progress bar hidden.
        QVERIFY(!child<QWidget>(*w, "ProgressBar1")->isVisible());

        // "Стоп" pressed during the run: a shorter file is still written.
        executeStoppedAtOnce(*w, output);
        const QByteArray cut = readAll(output);
        // A stopped run still writes a file, shorter than the complete one and with its document
        // structure.
        QVERIFY(cut.size() < whole.size());
        QVERIFY(cut.contains("<Chapters>"));
        QVERIFY(!w->ProcessFlag);
    }

    void execute_right_after_stop_starts_no_second_run_inside_the_first()
    {
        auto w = windowOnRowsSheet();
        int asked = 0;
        // Each run asks for a new file name, so a second run would leave out2.xml and a count of
        // 2.
        w->setSaveFileNameProvider([&] {
            ++asked;
            return m_dir->filePath(QStringLiteral("out%1.xml").arg(asked));
        });
        QAction *stop = action(*w, "actStop");
        QAction *execute = action(*w, "actExecute");
        // This handler is left connected; it fires on the first run and does not matter after the
        // window is gone.
        connect(stop, &QAction::enabledChanged, stop, [stop, execute](bool enabled) {
            if (enabled) {
                stop->trigger();
                // Execute is triggered while the stopped run still handles events, and it must not
                // start a run inside the first.
                execute->trigger(); // handled among the events the stopped run still lets through
            }
        });
        execute->trigger();
        // Only one file name was asked for, so no second run began.
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("out1.xml"))));
        // Only one run report dialog exists.
        QCOMPARE(w->findChildren<QDialog *>(QStringLiteral("dlgRunReport")).size(), 1);
        QVERIFY(!w->ProcessFlag);
        // Afterwards the window is ready for a new run.
        QVERIFY(execute->isEnabled());
    }

    void closing_during_a_run_asks_first_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes: stopped, reported, closed") << true;
        QTest::newRow("no: the run goes on") << false;
    }

    void closing_during_a_run_asks_first()
    {
        QFETCH(bool, answer);
        const QString whole = m_dir->filePath(QStringLiteral("whole.xml"));
        // A window without a question handler writes the complete file as the reference, and is
        // destroyed at the end of this statement.
        windowOnRowsSheet()->executeTo(whole);
        // Its settings are removed, so the checks below see only what the second window writes.
        QFile::remove(settingsFile());

        auto w = windowOnRowsSheet();
        w->show();
        QStringList questions;
        // The handler stands in for the question dialog and answers with the row's value.
        w->setQuestionHandler([&](const QString &question) {
            questions << question;
            return answer;
        });
        // The window is closed as soon as the run lets events through.
        QAction *stop = action(*w, "actStop");
        // The window is closed from inside the run, as soon as stop becomes enabled.
        connect(stop, &QAction::enabledChanged, w.get(), [&w](bool enabled) {
            if (enabled)
                w->close();
        });
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        w->executeTo(output);
        // Closing during a run asks exactly once, and never through the message handler.
        QCOMPARE(questions, QStringList{QStringLiteral("Прервать экспорт?")});
        QVERIFY(m_messages.isEmpty());

        auto *dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QVERIFY(dialog && dialog->isVisible());
        // The window stays open until the report is closed.
        QVERIFY(w->isVisible()); // the report is read first
        if (answer) {
            // A shorter file, but a whole document.
            QVERIFY(readAll(output).size() < readAll(whole).size());
            // After yes the run is stopped, but the file still ends with a closing </Document>
            // line.
            QVERIFY(readAll(output).endsWith("</Document>\r\n"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт остановлен"));
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("lblPartial")));
            // The settings have not been written yet, because the window has not closed.
            QVERIFY(!QFile::exists(settingsFile()));
            dialog->reject();
            // Closing the report completes the deferred close of the window, which then writes the
            // settings.
            QTRY_VERIFY(!w->isVisible());
            QVERIFY(readAll(settingsFile()).startsWith("[FirstRow]\r\nValue=3\r\n"));
        } else {
            // After no the run goes on to the end and writes the same file as the reference.
            QCOMPARE(readAll(output), readAll(whole));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт выполнен"));
            dialog->reject();
            // A short wait gives any pending close a chance to happen, so the visibility check
            // means something.
            QTest::qWait(20);
            QVERIFY(w->isVisible());
            // The window did not close, so no settings were written.
            QVERIFY(!QFile::exists(settingsFile()));
        }
    }

    void cleared_first_row_field_keeps_its_last_value()
    {
        auto w = windowOnRowsSheet(QStringLiteral("1"));
        const QString fromRow1 = m_dir->filePath(QStringLiteral("row1.xml"));
        w->executeTo(fromRow1);
        auto *firstRow = child<QLineEdit>(*w, "edFirstRow");
        firstRow->setText(QStringLiteral("3"));
        const QString fromRow3 = m_dir->filePath(QStringLiteral("row3.xml"));
        w->executeTo(fromRow3);
        // The outputs from row 1 and row 3 differ, so a later match with row3.xml proves the run
        // started at row 3.
        QVERIFY(readAll(fromRow1) != readAll(fromRow3));

        // Cleared and left: the field shows the row again.
        w->show();
        // Focus moves only in an active window, and the restoring happens on focus change.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        firstRow->setFocus();
        firstRow->clear();
        // While the field is empty, the request keeps the last value, 3.
        QCOMPARE(w->currentRequest().firstRow, 3);
        w->columnEdit(scNumber)->setFocus();
        // When focus leaves the empty field, it shows the kept value again.
        QCOMPARE(firstRow->text(), QStringLiteral("3"));

        // Cleared and the run started at once: the run reads from that row and the field shows it.
        firstRow->setFocus();
        firstRow->clear();
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        // Running with the field empty and still focused fills it in and reads from row 3.
        w->executeTo(output);
        QCOMPARE(firstRow->text(), QStringLiteral("3"));
        QCOMPARE(readAll(output), readAll(fromRow3));
        w->close();
        // Saved as the first row is 3, not an empty value.
        QVERIFY(readAll(settingsFile()).startsWith("[FirstRow]\r\nValue=3\r\n"));
    }

    void vanished_sheet_is_reported()
    {
        auto w = makeWindow();
        const QString book = m_dir->filePath(QStringLiteral("book.xlsx"));
        QVERIFY(QFile::copy(dataDir + QStringLiteral("/export-rules.xlsx"), book));
        child<QLineEdit>(*w, "Edit1")->setText(book);
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(0);
        // The workbook is replaced after the sheet was chosen with a file that lacks "Смета".
        QFile::remove(book);
        QVERIFY(QFile::copy(dataDir + QStringLiteral("/second.xlsx"), book));
        w->executeTo(m_dir->filePath(QStringLiteral("out.xml")));
        // The run names the missing sheet and the workbook in a single message and writes no file.
        QCOMPARE(m_messages, QStringList{QStringLiteral("Лист «Смета» не найден в книге «%1»").arg(book)});
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("out.xml"))));
    }

    void keys_step_letters_and_first_row_as_the_arrows_do()
    {
        auto w = makeWindow();
        // The default caption letter is F.
        QLineEdit *edit = w->columnEdit(scCaption); // F
        // Up and Down in a column edit step the letter as the up-down's buttons do.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("G"));
        QCOMPARE(w->ColumnNumbers[scCaption], 7);
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("E"));
        w->columnEdit(scCode)->setText(QStringLiteral("Z"));
        // Up from Z wraps around to A.
        QTest::keyClick(w->columnEdit(scCode), Qt::Key_Up);
        QCOMPARE(w->columnEdit(scCode)->text(), QStringLiteral("A"));
        auto *firstRow = child<QLineEdit>(*w, "edFirstRow");
        // Down at the minimum of 1 leaves the first row unchanged.
        QTest::keyClick(firstRow, Qt::Key_Down); // stays at the minimum
        QCOMPARE(firstRow->text(), QStringLiteral("1"));
        QTest::keyClick(firstRow, Qt::Key_Up);
        QTest::keyClick(firstRow, Qt::Key_Up);
        // Two Ups from 1 give 3.
        QCOMPARE(firstRow->text(), QStringLiteral("3"));
        // A disabled column does not move.
        QTest::keyClick(w->columnEdit(scPrice), Qt::Key_Up);
        // A disabled column ignores the key and keeps its default E.
        QCOMPARE(w->columnEdit(scPrice)->text(), QStringLiteral("E"));
    }

    void tab_order_follows_the_screen()
    {
        auto w = makeWindow();
        w->show();
        // Tab only moves focus in the active window.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *edit1 = child<QLineEdit>(*w, "Edit1");
        edit1->setFocus();
        QStringList order;
        // Presses Tab until focus comes back to Edit1; the cap of 50 ends the loop if the chain
        // never returns.
        for (int i = 0; i < 50 && (order.isEmpty() || QApplication::focusWidget() != edit1); ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The expected order follows the screen; chResCount is disabled by default, so Tab skips
        // it.
        const QStringList expected{
            "Edit1", "btnOpenFiles", "ComboBox1", "chbIncludeResource", "edFirstRow", "chbSkipTotals", "edLastRow",
            "grbPriceLevel0", "grbDataType0",
            "chNumber", "edNumber", "chCode", "edCode", "chCaption", "edCaption", "chCaption1", "edCaption1",
            "chUnit", "edUnit", "chCount", "edCount", "edResCount", "chComment", "edComment", // chResCount is disabled
            "chPZ", "edPZ", "chOZP", "edOZP", "chEM", "edEM", "chZPM", "edZPM", "chMAT", "edMAT", "chTZ", "edTZ",
            "chTZM", "edTZM", "lstProblems", "tblPreview"};
        QCOMPARE(order, expected);
    }

    void tooltips_name_each_cost_column_in_full()
    {
        auto w = makeWindow();
        // Cost check boxes name their column in full, with the data type they belong to.
        QCOMPARE(w->columnCheckBox(scPZ)->toolTip(), QStringLiteral("Прямые затраты (расценки)"));
        QCOMPARE(w->columnEdit(scZPM)->toolTip(), specColumnDescription(scZPM));
        // Similar kinds get different tooltips, so they can be told apart.
        QVERIFY(w->columnCheckBox(scZPM)->toolTip() != w->columnCheckBox(scPriceZPM)->toolTip());
    }

    void shortcuts_and_mnemonics_show_in_the_menu()
    {
        auto w = makeWindow();
        // F9 runs the export and Escape stops it.
        QCOMPARE(action(*w, "actExecute")->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(action(*w, "actStop")->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(action(*w, "actExecute")->iconText(), QStringLiteral("Выполнить"));
        auto *fileMenu = child<QMenu>(*w, "mnuFile");
        QCOMPARE(fileMenu->title(), QStringLiteral("&Файл"));
        QVERIFY(fileMenu->actions().contains(action(*w, "actExecute")));
        QVERIFY(fileMenu->actions().contains(action(*w, "actStop")));
        QStringList mnemonics; // one letter each on the menu bar
        for (QAction *entry : w->menuBar()->actions()) {
            // The first "&" in a menu title marks its mnemonic letter.
            const qsizetype amp = entry->text().indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0, qPrintable(entry->text()));
            const QString letter = entry->text().mid(amp + 1, 1).toLower();
            // Letters are compared in lower case, so no two titles share a mnemonic.
            QVERIFY2(!mnemonics.contains(letter), qPrintable(entry->text()));
            mnemonics << letter;
        }
        QVERIFY(!w->windowIcon().isNull());
        // The icon must yield a real 32-pixel pixmap, not just be set.
        QVERIFY(!w->windowIcon().pixmap(32, 32).isNull());
    }

    void file_field_understands_quotes_urls_and_says_when_missing()
    {
        auto w = makeWindow();
        auto *edit1 = child<QLineEdit>(*w, "Edit1");
        auto *sheets = child<QComboBox>(*w, "ComboBox1");
        const QString book = dataDir + QStringLiteral("/second.xlsx");
        // Surrounding spaces and quotes, as from a copied path, are stripped before the file is
        // looked up.
        edit1->setText(QStringLiteral("  \"%1\" ").arg(book));
        QCOMPARE(sheets->count(), 2);
        QCOMPARE(w->workbookFileName(), book);
        // Listing the sheets reads no sheet, so the preview stays empty.
        QVERIFY(!w->previewModel()->sheet()); // listing the sheets reads none of them
        // A file URL is accepted as well and gives the same two sheets.
        edit1->setText(QUrl::fromLocalFile(book).toString());
        QCOMPARE(sheets->count(), 2);
        sheets->setCurrentIndex(1);
        QVERIFY(action(*w, "actExecute")->isEnabled());
        // The proposed output is the workbook's base name, an underscore and the sheet name, with
        // .xml, in the workbook's folder.
        QCOMPARE(w->proposedOutputFileName(), dataDir + QStringLiteral("/second_Лист2.xml"));

        const QString missing = m_dir->filePath(QStringLiteral("missing.xlsx"));
        edit1->setText(missing);
        auto *status = child<QStatusBar>(*w, "StatusBar");
        // A missing file is reported in the status bar, not in a message box.
        QCOMPARE(status->currentMessage(), QStringLiteral("Файл %1 не найден").arg(missing));
        QVERIFY(m_messages.isEmpty());
        // With one sheet there is nothing to choose.
        edit1->setText(dataDir + QStringLiteral("/unreadable-cell.xlsx"));
        // A workbook with a single sheet selects it at once.
        QCOMPARE(sheets->currentText(), QStringLiteral("Лист1"));
        // The chosen sheet is then read on a worker, and the status message is cleared.
        QTRY_VERIFY(w->previewModel()->sheet()); // read on a worker
        QCOMPARE(status->currentMessage(), QString());
    }

    void geometry_last_workbook_and_recent_files_are_remembered()
    {
        const QStringList books{dataDir + QStringLiteral("/second.xlsx"), dataDir + QStringLiteral("/export-rules.xlsx"),
                                dataDir + QStringLiteral("/second.xls")};
        {
            auto w = makeWindow();
            w->show();
            // The size is set after show, so it is the window's real geometry that gets saved.
            w->resize(700, 420);
            for (const QString &book : books)
                child<QLineEdit>(*w, "Edit1")->setText(book);
            // The first book is opened again, so the recent list is not simply in opening order.
            child<QLineEdit>(*w, "Edit1")->setText(books[0]);
            w->close();
        }
        auto w = makeWindow();
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), books[0]);
        // The most recent comes first and a reopened file moves to the front: opening 0, 1, 2 and
        // then 0 gives 0, 2, 1.
        QCOMPARE(w->recentFiles(), (QStringList{books[0], books[2], books[1]}));
        auto *recent = child<QMenu>(*w, "mnuRecentFiles");
        // The recent menu is filled when it is about to show.
        Q_EMIT recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 3);
        // The entry at index 1 opens books[2].
        recent->actions().at(1)->trigger();
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), books[2]);
        // The saved size is restored.
        QCOMPARE(w->size(), QSize(700, 420));
        const QByteArray saved = readAll(settingsFile());
        QVERIFY(saved.startsWith("[FirstRow]\r\nValue=1\r\n"));
    }

    void window_fits_a_small_screen_and_does_not_grow_after_a_run()
    {
        auto w = makeWindow();
        // 1366 x 768 at 150 %: 910 x 512 device-independent pixels, less a panel and the title bar.
        QVERIFY2(w->minimumSizeHint().height() <= 440, qPrintable(QString::number(w->minimumSizeHint().height())));
        // The minimum width fits the same small screen.
        QVERIFY(w->minimumSizeHint().width() <= 900);
        w->show();
        chooseExportRules(*w);
        const QSize before = w->size();
        // A run, with its report and status message, must not enlarge the window.
        w->executeTo(m_dir->filePath(QStringLiteral("out.xml")));
        QCOMPARE(w->size(), before);
    }

    void unwritable_output_folder_is_refused_before_the_workbook_is_read()
    {
        auto w = windowOnRowsSheet(QStringLiteral("1"));
        // The folder is checked before anything is read from the workbook.
        w->executeTo(QStringLiteral("/proc/out.xml"));
        // The message names both the file and the folder that cannot be written.
        QCOMPARE(m_messages, QStringList{QStringLiteral("Нельзя записать файл «/proc/out.xml»: папка «/proc» закрыта для записи")});
    }

    void qt_texts_follow_the_locale()
    {
        // Installs Qt's own Russian translations, so Qt's standard texts such as "Cancel" appear
        // in Russian.
        QVERIFY(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Russian, QLocale::Russia)));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        // Deleting the installed translators brings back the English texts, so the tests after
        // this one are not affected.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // What the preview's first column says of each row is what the run makes of it.
    static QStringList previewClasses(TForm1 &w)
    {
        // One class text per preview row, in row order.
        QStringList classes;
        PreviewModel *model = w.previewModel();
        for (int row = 0; row < model->rowCount(); ++row)
            classes << rowClassText(model->rowClass(row));
        return classes;
    }

    static QStringList runClasses(TForm1 &w, const QString &output)
    {
        QStringList classes;
        // The rowClassified hook reports each row as the engine classifies it, in the order it
        // scans.
        ExportHooks hooks;
        hooks.rowClassified = [&](const TExcelRow &, const RowClass &c) { classes << rowClassText(c); };
        ExportRequest request = w.currentRequest();
        request.outputFileName = output;
        // A local flag is handed to the run, so this run is independent of the window's own
        // processing state.
        bool processFlag = false;
        // The run writes to output as a side effect; only the classes are returned.
        ExportRun(request, hooks).execute(processFlag);
        return classes;
    }

    void preview_shows_what_the_run_makes_of_each_row_and_follows_changes()
    {
        auto w = makeWindow();
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        chooseExportRules(*w); // Смета
        child<QLineEdit>(*w, "edFirstRow")->setText(QStringLiteral("3"));
        PreviewModel *model = w->previewModel();
        // QTRY_ because the sheet is read on a worker; rows before the first data row are shown as
        // skipped.
        QTRY_COMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("пропущена: до первой строки данных"));
        QCOMPARE(model->rowCount(), 18);
        // The class column, then one model column per sheet column, A to R.
        QCOMPARE(model->columnCount(), 1 + 18); // the class, then A to R
        // A mapped column's header shows its letter and its kind on two lines; R is unmapped and
        // shows only its letter.
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("F\nНаименование"));
        QCOMPARE(model->headerData(17, Qt::Horizontal).toString(), QStringLiteral("Q\nПримечание"));
        QCOMPARE(model->headerData(18, Qt::Horizontal).toString(), QStringLiteral("R"));
        // Vertical headers are 1-based sheet row numbers: model row 2 is row 3.
        QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        QCOMPARE(model->data(model->index(2, 6)).toString(), QStringLiteral("Разработка грунта"));
        QCOMPARE(model->data(model->index(2, 0)).toString(), QStringLiteral("позиция 1"));
        // A mapped column's cells are tinted; an unmapped one has no background.
        QVERIFY(model->data(model->index(2, 6), Qt::BackgroundRole).isValid()); // mapped: tinted
        QVERIFY(!model->data(model->index(2, 18), Qt::BackgroundRole).isValid());
        // Merged cells become spans: row 1 covers A to R, 18 columns from model column 1.
        QCOMPARE(w->preview()->columnSpan(0, 1), 18); // row 1 merged A:R
        QCOMPARE(w->preview()->columnSpan(9, 1), 3);  // row 10 merged A:C
        // Preview and run must classify every row the same way.
        QCOMPARE(previewClasses(*w), runClasses(*w, output));

        // Unmapping the code column turns the ditto rows' codes; mapping it to R changes the tints.
        w->columnCheckBox(scCode)->setChecked(false);
        // Moving the comment to R changes the tints and the header as soon as the preview is
        // rebuilt.
        w->columnEdit(scComment)->setText(QStringLiteral("R"));
        QTRY_VERIFY(model->data(model->index(2, 18), Qt::BackgroundRole).isValid());
        QCOMPARE(model->headerData(18, Qt::Horizontal).toString(), QStringLiteral("R\nПримечание"));
        QCOMPARE(previewClasses(*w), runClasses(*w, output));

        // The first data row moves the start of the scan.
        child<QLineEdit>(*w, "edFirstRow")->setText(QStringLiteral("11"));
        // With the first row at 11, model row 10 becomes the first position.
        QTRY_COMPARE(model->data(model->index(10, 0)).toString(), QStringLiteral("позиция 1"));
        QCOMPARE(previewClasses(*w), runClasses(*w, output));

        // The resource option on the resource sheet.
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(1); // Ресурсы
        // The resource sheet starts at row 1 and needs the resource option, the resource count in
        // P and the code column ticked again.
        child<QLineEdit>(*w, "edFirstRow")->setText(QStringLiteral("1"));
        child<QCheckBox>(*w, "chbIncludeResource")->setChecked(true);
        w->columnCheckBox(scResCount)->setChecked(true);
        w->columnEdit(scResCount)->setText(QStringLiteral("P"));
        w->columnCheckBox(scCode)->setChecked(true);
        // The preview's class text for a resource row includes the number it gets.
        QTRY_COMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("ресурсная строка → 1"));
        QCOMPARE(previewClasses(*w), runClasses(*w, output));
    }

    void clicking_a_preview_column_header_assigns_its_letter()
    {
        auto w = makeWindow();
        w->show();
        chooseExportRules(*w);
        w->columnCheckBox(scComment)->setChecked(false);
        // The signal is emitted directly, as a click on the section for column R would.
        Q_EMIT w->preview()->horizontalHeader()->sectionClicked(18); // R
        auto *menu = w->findChild<QMenu *>(QStringLiteral("mnuPreviewColumn"));
        QVERIFY(menu);
        QAction *comment = nullptr;
        for (QAction *item : menu->actions()) {
            // Separators are left out, so only an entry that carries the comment kind's index
            // matches.
            if (item->data().toInt() == scComment && !item->isSeparator() && item->data().isValid())
                comment = item;
            if (item->data().isValid() && item->data().toInt() == scPrice)
                QVERIFY(!item->isEnabled()); // not for rates
        }
        QVERIFY(comment);
        comment->trigger();
        // Choosing a kind from the menu ticks it and gives it the clicked column's letter and
        // number.
        QVERIFY(w->columnCheckBox(scComment)->isChecked());
        QCOMPARE(w->columnEdit(scComment)->text(), QStringLiteral("R"));
        QCOMPARE(w->ColumnNumbers[scComment], 18);
        PreviewModel *model = w->previewModel();
        QTRY_COMPARE(model->headerData(18, Qt::Horizontal).toString(), QStringLiteral("R\nПримечание"));
    }

    void run_report_says_what_was_written()
    {
        auto w = windowOnRowsSheet();
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        w->executeTo(output);
        auto *dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт выполнен"));
        // The report gives the file written and the counts of chapters, headers, positions,
        // resource lines and skipped rows.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblFile"))->text(), QStringLiteral("Записан файл «%1»").arg(output));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblChapters"))->text(), QStringLiteral("3"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblHeaders"))->text(), QStringLiteral("2"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPositions"))->text(), QStringLiteral("7"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblResourceLines"))->text(), QStringLiteral("0"));
        // Skipped rows are counted apart from the empty ones, which are given in brackets.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblSkipped"))->text(), QStringLiteral("3 (и пустых 2)"));
        // A complete run shows no partial notice.
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("lblPartial")));
        // The status bar repeats the counts on one line.
        QCOMPARE(child<QStatusBar>(*w, "StatusBar")->currentMessage(),
                 QStringLiteral("Записан файл «%1»: разделов 3, заголовков 2, позиций 7, ресурсных строк 0, пропущено строк 3").arg(output));

        // The folder opens through the desktop.
        UrlCatcher catcher;
        // file URLs go to the catcher's open slot while the handler is set, and are unset right
        // after so later tests use the platform again.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOpenFolder")), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The button opens the output's folder, not the file.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->path())});

        // After "Стоп" the report says that the file is partial, and where the run stopped.
        executeStoppedAtOnce(*w, output);
        dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт остановлен"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPartial"))->text(),
                 QStringLiteral("Выполнение остановлено на строке 3 из 18: файл неполный, строк после неё в нём нет."));
        QVERIFY(child<QStatusBar>(*w, "StatusBar")->currentMessage().endsWith(
            QStringLiteral(" (остановлено на строке 3 из 18: файл неполный)")));
        // The report of the new run replaces the old dialog instead of adding a second one.
        QCOMPARE(w->findChildren<QDialog *>(QStringLiteral("dlgRunReport")).size(), 1);
    }

    void run_report_lists_skipped_rows_and_shows_each_in_the_preview()
    {
        auto w = windowOnRowsSheet();
        w->show();
        w->executeTo(m_dir->filePath(QStringLiteral("out.xml")));
        auto *dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QVERIFY(dialog);
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("lstSkippedRows"));
        QVERIFY(list);
        // The rows the preview marks as skipped for a reason other than being empty, with its texts.
        QStringList expected;
        PreviewModel *model = w->previewModel();
        // Starts at row 2, the first data row, since rows before it are not listed in the report.
        for (int row = 2; row < model->rowCount(); ++row) {
            const RowClass &c = model->rowClass(row);
            // Empty rows are counted but not listed, so they are left out here.
            if (c.kind == RowKind::Skipped && c.reason != SkipReason::Empty)
                expected << QStringLiteral("%1 %2").arg(row + 1).arg(skipReasonText(c.reason));
        }
        QStringList listed;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(1);
        // Three rows, the same number that lblSkipped gives.
        QCOMPARE(listed.size(), 3); // as counted in "Пропущено строк"
        QCOMPARE(listed, expected);

        // A click on one selects that row of the preview.
        QTreeWidgetItem *second = list->topLevelItem(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(second).center());
        // The first column holds the 1-based sheet row, so subtracting one gives the preview row.
        const int previewRow = second->text(0).toInt() - 1;
        QVERIFY(w->preview()->selectionModel()->isRowSelected(previewRow, QModelIndex()));
        QCOMPARE(w->preview()->selectionModel()->selectedRows().size(), 1);
        // The selected row is also scrolled into view.
        QVERIFY(w->preview()->visualRect(model->index(previewRow, 0)).intersects(w->preview()->viewport()->rect()));
    }

    void report_counts_are_grouped_by_thousands_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << QStringLiteral("0");
        QTest::newRow("three digits") << 999 << QStringLiteral("999");
        // Groups of thousands are parted by U+00A0 no-break spaces, so a number never breaks
        // across lines.
        QTest::newRow("four digits") << 1000 << QStringLiteral("1\u00A0000");
        QTest::newRow("millions") << 12345678 << QStringLiteral("12\u00A0345\u00A0678");
    }

    void report_counts_are_grouped_by_thousands()
    {
        QFETCH(int, count);
        QFETCH(QString, shown); // the groups are parted by no-break spaces
        QCOMPARE(RunReportDialog::countText(count), shown);
        ExportSummary summary;
        summary.positions = count;
        // A stopped summary with equal row numbers checks that the partial notice formats both
        // numbers the same way.
        summary.stopped = true;
        summary.stoppedAfterRow = count;
        summary.rowCount = count;
        // The dialog takes the file name, the summary, the cell messages and the skipped rows; the
        // last two are empty here.
        RunReportDialog dialog(QStringLiteral("/tmp/out.xml"), summary, {}, {});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblPositions"))->text(), shown);
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblPartial"))->text().contains(
            QStringLiteral("на строке %1 из %1:").arg(shown)));
        // The status-bar text formats counts the same way.
        QVERIFY(RunReportDialog::summaryText(QStringLiteral("/tmp/out.xml"), summary).contains(QStringLiteral("позиций ") + shown));
    }

    // A label shows its whole text: on one line when it does not wrap; when it wraps, tall enough for its
    // lines, and no line wider than the label.
    static bool showsWholeText(const QLabel *label)
    {
        // Without word wrap, the label's size hint must fit inside its size.
        if (!label->wordWrap())
            return label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height();
        // With word wrap, the height for the current width must fit the label's height.
        if (label->heightForWidth(label->width()) > label->height())
            return false;
        // The text is laid out again at the label's width; a word too long to break makes a line
        // wider than the label, which this detects.
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        bool fits = true;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->width());
            fits = fits && line.naturalTextWidth() <= label->width();
        }
        layout.endLayout();
        return fits;
    }

    void run_report_shows_long_path_and_messages_whole_and_closes_on_enter_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("cellMessage");
        // A file name over a hundred letters long, with no break point inside its long run of
        // letters.
        const QString longName = QStringLiteral("Ведомость_объёмов_работ_по_объекту_") + QString(120, QChar(u'ж')) + QStringLiteral(".xml");
        QTest::newRow("short") << QStringLiteral("/tmp/out.xml") << QString();
        QTest::newRow("deep folders") << QStringLiteral("/home/сметчик/Документы/Сметы/Школа_№5/Корпус_2/Ведомость_работ_Лист1.xml")
                                      << QString();
        QTest::newRow("deeper than the screen is wide")
            << QStringLiteral("/home/сметчик/Документы/Сметы 2024/Объект_Школа_№5/Корпус_2/Раздел_АР/"
                              "Ведомость_объёмов_работ_Ведомость.xml")
            << QString();
        // The last row adds a cell message 300 letters long, which has to wrap as well.
        QTest::newRow("file name wider than the screen") << QStringLiteral("/tmp/") + longName
                                                         << QStringLiteral("книга.xlsx, D14: ") + QString(300, QChar(u'ш'));
    }

    void run_report_shows_long_path_and_messages_whole_and_closes_on_enter()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, cellMessage);
        ExportSummary summary;
        summary.chapters = 1234;
        summary.stopped = true;
        summary.stoppedAfterRow = 443;
        summary.rowCount = 736;
        const QStringList cellMessages = cellMessage.isEmpty() ? QStringList() : QStringList{cellMessage};
        // One skipped row, row 5, partly merged, so the skipped list has an entry to measure.
        RunReportDialog dialog(fileName, summary, cellMessages, {{5, SkipReason::PartlyMerged}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect screen = dialog.screen()->availableGeometry();
        // However long the path, the dialog stays within the available screen.
        QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
        QFont titleFont = dialog.font();
        titleFont.setBold(true);
        // The width leaves room for the title in bold plus 100 pixels.
        QVERIFY(dialog.width() > QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + 100);
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->isVisible())
                QVERIFY2(showsWholeText(label), qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        }
        // The path reads as given, on one line when it fits the screen.
        const auto *file = dialog.findChild<QLabel *>(QStringLiteral("lblFile"));
        // The label may insert U+200B zero-width spaces as break points; with them removed, the
        // text is exactly the path as given.
        QCOMPARE(file->text().remove(QChar(0x200B)), QStringLiteral("Записан файл «%1»").arg(fileName));
        // A path that takes less than four fifths of the screen width stays on one line.
        if (file->fontMetrics().horizontalAdvance(file->text()) < screen.width() * 4 / 5)
            QCOMPARE(file->heightForWidth(file->width()), file->fontMetrics().height());
        if (!cellMessages.isEmpty()) {
            auto *messages = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtCellMessages"));
            // Cell messages wrap instead of scrolling sideways.
            QCOMPARE(messages->horizontalScrollBar()->maximum(), 0); // nothing hidden to the right
            QCOMPARE(messages->toPlainText(), cellMessage);
        }
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("lstSkippedRows"));
        // The reason's text fits its column.
        QVERIFY(list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(1)) < list->columnWidth(1));

        auto *close = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close);
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        QVERIFY(close->isDefault());
        // Return activates the default Close button and hides the dialog.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }

    void open_folder_says_when_no_file_manager_starts()
    {
        ExportSummary summary;
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        RunReportDialog dialog(output, summary, {}, {});
        dialog.show();
        // The platform used by the tests opens no URLs.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOpenFolder")), Qt::LeftButton);
        auto *failed = dialog.findChild<QLabel *>(QStringLiteral("lblOpenFolderFailed"));
        // The failure is shown inside the dialog, which stays open.
        QVERIFY(failed->isVisible());
        QCOMPARE(failed->text(),
                 QStringLiteral("Не удалось открыть папку «%1»: не запускается файловый менеджер").arg(m_dir->path()));
        QVERIFY(showsWholeText(failed));
        QVERIFY(dialog.isVisible());
    }

    void unreadable_cells_are_told_together_after_the_run()
    {
        auto w = makeWindow();
        // This workbook has one sheet, chosen at once, so executeTo can run without choosing a
        // sheet.
        child<QLineEdit>(*w, "Edit1")->setText(dataDir + QStringLiteral("/unreadable-cell.xlsx"));
        w->executeTo(m_dir->filePath(QStringLiteral("out.xml")));
        // A cell that cannot be read produces no message box of its own.
        QVERIFY(m_messages.isEmpty()); // no message box per cell
        auto *dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QVERIFY(dialog);
        // The report lists each such message with the workbook and the cell.
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("txtCellMessages"))->toPlainText(),
                 QStringLiteral("«unreadable-cell.xlsx», D1: Ошибка чтения данных: колонка i 4 строка j 1"));
    }

    void sheet_is_read_while_the_window_answers()
    {
        HeldReads reads;
        reads.held = QStringLiteral("Смета");
        auto w = makeWindow(reads);
        w->show();
        chooseExportRules(*w);
        // Waits up to 5 s for the read to start on the worker.
        QVERIFY(reads.started.tryAcquire(1, 5000));

        // The read is held on the worker: timers fire, the hint lies over the empty table, keys go in.
        int ticks = 0;
        // A timer still firing while the read is held shows that the event loop keeps running.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 3);
        // The reading hint covers the empty preview and names the sheet.
        auto *hint = child<QLabel>(*w, "lblPreviewReading");
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Чтение листа «Смета» …"));
        QVERIFY(w->isPreviewLoading());
        QVERIFY(!w->previewModel()->sheet());
        auto *firstRow = child<QLineEdit>(*w, "edFirstRow");
        firstRow->selectAll();
        // Typing still works during the read.
        QTest::keyClicks(firstRow, "7");
        QCOMPARE(firstRow->text(), QStringLiteral("7"));

        // Letting the read go fills the preview and hides the hint.
        reads.release.release();
        QTRY_VERIFY(w->previewModel()->sheet());
        QVERIFY(!hint->isVisible());
        QVERIFY(!w->isPreviewLoading());
        // Changing the first row during the read did not start a second read.
        QCOMPARE(reads.reads.load(), 1);
    }

    void newer_choice_cancels_the_older_read_data()
    {
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<int>("sheetIndex");
        QTest::addColumn<QString>("shown");
        // The newer choice is a different sheet of the same book, or a different book.
        QTest::newRow("another sheet") << QStringLiteral("export-rules.xlsx") << 1 << QStringLiteral("Ресурсы");
        QTest::newRow("another file") << QStringLiteral("second.xlsx") << 0 << QStringLiteral("Лист1");
    }

    void newer_choice_cancels_the_older_read()
    {
        QFETCH(QString, workbook);
        QFETCH(int, sheetIndex);
        QFETCH(QString, shown);
        HeldReads reads;
        reads.held = QStringLiteral("Смета");
        auto w = makeWindow(reads);
        PreviewModel *model = w->previewModel();
        QStringList shownSheets;
        // Records the sheet each model reset shows, so a result that reached the preview would
        // appear here.
        connect(model, &QAbstractItemModel::modelReset, model, [&] {
            if (model->sheet())
                shownSheets << model->sheet()->sheetName();
        });
        chooseExportRules(*w);
        // The read of "Смета" is held before the newer choice is made.
        QVERIFY(reads.started.tryAcquire(1, 5000));

        // The held read ends at its cancel and delivers a whole sheet all the same, which never shows.
        child<QLineEdit>(*w, "Edit1")->setText(dataDir + QLatin1Char('/') + workbook);
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(sheetIndex);
        // The newer read ends, and the held one ends at its cancel.
        QTRY_VERIFY(!w->isPreviewLoading());
        QVERIFY(reads.sawCancel);
        // Only the newer sheet ever shows, even though the held read returned a full sheet.
        QCOMPARE(shownSheets, QStringList{shown});
        // One held read and one newer read.
        QCOMPARE(reads.reads.load(), 2);
    }

    void run_takes_the_sheet_the_preview_read_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<bool>("stop");
        QTest::newRow("after the preview is shown") << true << false;
        QTest::newRow("while the preview reads") << false << false;
        QTest::newRow("stopped while the preview reads") << false << true;
    }

    void run_takes_the_sheet_the_preview_read()
    {
        QFETCH(bool, readFirst);
        QFETCH(bool, stop);
        const QString whole = m_dir->filePath(QStringLiteral("whole.xml"));
        windowOnRowsSheet()->executeTo(whole);

        HeldReads reads;
        // Without readFirst the read of "Смета" is held, so the run starts while the preview is
        // still reading.
        if (!readFirst)
            reads.held = QStringLiteral("Смета");
        auto w = makeWindow(reads);
        chooseExportRules(*w);
        child<QLineEdit>(*w, "edFirstRow")->setText(QStringLiteral("3"));
        // With readFirst the preview's sheet is waited for before the run starts.
        if (readFirst)
            QTRY_VERIFY(w->previewModel()->sheet());
        else
            QVERIFY(reads.started.tryAcquire(1, 5000));

        // The run takes the processing state at once; the held read ends only then.
        QAction *stopAction = action(*w, "actStop");
        // Records whether the preview was still reading when the run took the processing state.
        bool waited = false;
        // Runs once, when stop first becomes enabled: it notes the reading state, stops the run if
        // asked, then lets the held read go.
        connect(stopAction, &QAction::enabledChanged, stopAction, [&](bool enabled) {
            if (!enabled || waited)
                return;
            waited = w->isPreviewLoading();
            if (stop)
                stopAction->trigger();
            reads.release.release();
        });
        const QString output = m_dir->filePath(QStringLiteral("out.xml"));
        w->executeTo(output);
        // The preview was still loading exactly when the read was held.
        QCOMPARE(waited, !readFirst);
        // The run used the sheet the preview read and started no read of its own.
        QCOMPARE(reads.reads.load(), 1);
        QVERIFY(!w->ProcessFlag);
        QVERIFY(m_messages.isEmpty());
        auto *dialog = w->findChild<QDialog *>(QStringLiteral("dlgRunReport"));
        QVERIFY(dialog);
        if (stop) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт остановлен"));
            QVERIFY(readAll(output).size() < readAll(whole).size());
        } else {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт выполнен"));
            // A run that was not stopped writes the same file as the reference run.
            QCOMPARE(readAll(output), readAll(whole));
        }
        // The preview still receives its sheet after the run.
        QTRY_VERIFY(w->previewModel()->sheet());
    }

    void failed_read_is_told_in_the_status_bar()
    {
        // A reader that always throws stands in for a read that fails on the worker.
        auto w = std::make_unique<TForm1>(settingsFile(), [](const QString &, const QString &sheet, const std::atomic<bool> *) -> std::unique_ptr<SheetSnapshot> {
            throw Exception(QStringLiteral("Лист «%1» не прочитан").arg(sheet));
        });
        w->setMessageHandler([this](const QString &message) { m_messages << message; });
        chooseExportRules(*w);
        QTRY_VERIFY(!w->isPreviewLoading());
        // The failure goes to the status bar, not to a message box, and the preview stays empty.
        QCOMPARE(child<QStatusBar>(*w, "StatusBar")->currentMessage(), QStringLiteral("Лист «Смета» не прочитан"));
        QVERIFY(!w->previewModel()->sheet());
        QVERIFY(!child<QLabel>(*w, "lblPreviewReading")->isVisible());
        QVERIFY(m_messages.isEmpty());
    }

    void closing_during_a_read_cancels_it()
    {
        HeldReads reads;
        reads.held = QStringLiteral("Смета");
        auto w = makeWindow(reads);
        w->show();
        chooseExportRules(*w);
        QVERIFY(reads.started.tryAcquire(1, 5000));
        // Closing during a read is allowed without a question.
        QVERIFY(w->close());
        w.reset(); // waits for the worker, which the cancel lets go at once
        // The close cancelled the read, so the held read ended early.
        QVERIFY(reads.sawCancel);
    }

    void settings_write_failure_is_shown()
    {
        // An ordinary file named blocker, so the settings path inside it cannot be created.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TForm1 w(blocker + QStringLiteral("/Setting.ini"));
        QStringList messages;
        w.setMessageHandler([&](const QString &m) { messages << m; });
        w.close();
        // Saving on close fails with exactly one message, which names the blocking path.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(blocker));
    }
};

// QTEST_MAIN supplies the application object and runs each private slot as a test, with init
// before each one.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
