/*
 * Drives the main window, TForm1, through its column-mapping features on one realistic bill
 * workbook. Results are checked through named child widgets, the undo stack, the problems panel's
 * list and the preview model. Each test builds a fresh window through windowOnBill; init gives
 * each test a new temporary folder, so the settings file starts absent unless a test leaves one
 * behind. Some tests close a window and read the settings file it wrote, or open a second window
 * on the same file to see what it remembered. Checks that depend on the background problems check
 * use QTRY_ macros, which retry until the check has caught up.
 */
#include "TestSupport.h"
#include "ExportRun.h"
#include "Main.h"
#include "PreviewModel.h"
#include "ProblemsPanel.h"
#include "ProblemsWatcher.h"
#include "SheetProblems.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>
#include <memory>

namespace {

// The path comes from the SPECEXPORT_TEST_DATA build macro; the expectations below rest on this
// workbook's sheet "Смета", whose headers lead detection to a first data row of 10.
const QString billFile = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/realistic-bill.xlsx");

} // namespace

// The window's ways to get the columns right: "Определить по заголовкам" and its undo, the offers and
// problems of the list above the preview, templates, the columns remembered per sheet, and the last
// data row and subtotal options on their way into the run.
class ColumnMappingTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before every test; destroying the old one removes its folder, so no
    // settings file carries over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects what the window would have shown in a message box; tests that expect a silent run
    // compare it with an empty list.
    QStringList m_messages;

    // Every window of a test reads and writes this path, so a second window in the same test sees
    // what the first one saved on close.
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("Setting.ini")); }

    // A window on the realistic bill's sheet "Смета", the settings left at their defaults.
    std::unique_ptr<TForm1> windowOnBill()
    {
        auto w = std::make_unique<TForm1>(settingsFile());
        // Messages are recorded instead of shown, so no modal box can block the test.
        w->setMessageHandler([this](const QString &message) { m_messages << message; });
        // Every question is answered yes, so any confirmation the window asks for goes ahead
        // without a dialog.
        w->setQuestionHandler([](const QString &) { return true; });
        // Setting the file field's text is what fills the sheet list, so the sheet can be chosen
        // by its name on the next line.
        w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(billFile);
        // Choosing the sheet by text rather than index keeps the helper independent of the sheet
        // order in the workbook.
        w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("Смета"));
        return w;
    }

    // The control is dereferenced without a check, so a renamed control makes the test crash
    // rather than fail.
    static QString field(TForm1 &w, const char *name) { return w.findChild<QLineEdit *>(QLatin1String(name))->text(); }
    static QAction *action(TForm1 &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }

    // The entry of the problems list whose text starts with prefix, once the check has listed it.
    static QListWidgetItem *entry(TForm1 &w, const QString &prefix)
    {
        // Scans from the top and returns the first entry with a matching prefix; it answers
        // nullptr while the check has not listed it yet, which lets QTRY_VERIFY keep retrying.
        QListWidget *list = w.problemsPanel()->list();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(prefix))
                return list->item(i);
        }
        return nullptr;
    }

    static void click(QListWidget *list, QListWidgetItem *item)
    {
        // Scrolling first matters: visualItemRect of an item outside the viewport gives a point
        // that is not on the item, and the click would miss it.
        list->scrollToItem(item);
        // A real mouse click, not setCurrentItem, so the panel's own click handling is what gets
        // tested.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

private Q_SLOTS:
    void init()
    {
        // A new folder per test means a settings file that starts missing, hence default settings.
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages.clear();
    }

    // Detection must change first row, letters and check boxes together as a single undo step.
    void detecting_fills_grid_and_first_row_in_one_step_that_ctrl_z_takes_back()
    {
        auto w = windowOnBill();
        w->show();
        // The window has to be active because Ctrl+Z and Ctrl+Y below are sent to the window and
        // reach the undo actions through their shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *button = w->findChild<QToolButton *>(QStringLiteral("btnDetectColumns"));
        QVERIFY(button->isEnabled());
        // Nothing has been done yet, so undo starts disabled.
        QVERIFY(!action(*w, "actUndo")->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // On this bill, detection finds the first data row at 10, "Наименование" in C and the unit
        // in D.
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("10"));
        QCOMPARE(w->columnEdit(scCaption)->text(), QStringLiteral("C"));
        QCOMPARE(w->columnEdit(scUnit)->text(), QStringLiteral("D"));
        // A kind that detection does not find is unticked, its edit disabled and its number in the
        // request set to 0.
        QVERIFY(!w->columnCheckBox(scCaption1)->isChecked());
        QVERIFY(!w->columnEdit(scCaption1)->isEnabled());
        QCOMPARE(w->currentRequest().columns[scCaption1], 0);
        // The undo text names what it takes back.
        QCOMPARE(action(*w, "actUndo")->text(), QStringLiteral("&Отменить определение по заголовкам"));

        // One Ctrl+Z restores the defaults of all the fields at once: first row 1, caption back at
        // F, and the second caption ticked again at column 7 (G).
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("1"));
        QCOMPARE(w->columnEdit(scCaption)->text(), QStringLiteral("F"));
        QVERIFY(w->columnCheckBox(scCaption1)->isChecked());
        QVERIFY(w->columnEdit(scCaption1)->isEnabled());
        QCOMPARE(w->currentRequest().columns[scCaption1], 7);
        // Ctrl+Y redoes the whole detection step.
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("10"));

        // A change by hand ends what undo can take back; detecting again with nothing to change adds no step.
        w->columnEdit(scComment)->setText(QStringLiteral("Z"));
        // Editing a column by hand empties the stack, so undo is disabled rather than offering the
        // detection again.
        QVERIFY(!action(*w, "actUndo")->isEnabled());
        // "O" matches what detection gives for the comment on this sheet, so the next detection
        // finds nothing to change.
        w->columnEdit(scComment)->setText(QStringLiteral("O"));
        QTest::mouseClick(button, Qt::LeftButton);
        // A count of 0 shows both that the hand edit cleared the stack and that an unchanged
        // detection pushes no step.
        QCOMPARE(w->undoStack()->count(), 0);
    }

    // The problems list offers the detected columns as an entry and points at the rows it names in
    // the preview.
    void problems_list_offers_the_proposal_and_shows_the_rows_it_names()
    {
        auto w = windowOnBill();
        w->show();
        // The problems check runs once the window is shown, so the entries are awaited after
        // exposure.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QListWidget *list = w->problemsPanel()->list();
        // QTRY_VERIFY waits for the background check to list the offer.
        QTRY_VERIFY(entry(*w, QStringLiteral("По заголовкам листа: первая строка 10;")));
        // With the default letters, "Примечание" sits in Q, beyond the last column of this sheet,
        // and the check says so.
        QVERIFY(entry(*w, QStringLiteral("Столбец Q для «Примечание» за последним столбцом листа")));
        // Listing an offer must not apply it; the first row is still the default 1.
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("1")); // nothing changes before the click

        // Clicking the offer applies it, as one undo step like the detection button.
        click(list, entry(*w, QStringLiteral("По заголовкам листа")));
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("10"));
        QCOMPARE(w->undoStack()->count(), 1);
        // Checked again under the new columns: no offer, the subtotals and signatures remain.
        QTRY_VERIFY(!w->problemsWatcher()->isChecking() && !entry(*w, QStringLiteral("По заголовкам листа")));
        // After the check has run again on the new columns, the subtotal row is among the
        // remaining entries.
        QListWidgetItem *subtotal = entry(*w, QStringLiteral("Строка 16"));
        QVERIFY(subtotal);
        click(list, subtotal);
        // The click selects the preview row with index 15, which is sheet row 16 because model
        // rows are 0-based.
        QCOMPARE(w->preview()->currentIndex().row(), 15);

        // Skipping subtotals leaves nothing to say.
        w->findChild<QCheckBox *>(QStringLiteral("chbSkipTotals"))->setChecked(true);
        // With subtotals skipped the list holds only the "Замечаний нет" entry, counted on the
        // next line.
        QTRY_VERIFY(entry(*w, QStringLiteral("Замечаний нет")));
        QCOMPARE(list->count(), 1);
    }

    // The last-row field and the subtotal option must reach the request, the run, and the settings
    // file.
    void last_row_and_skip_totals_reach_the_run()
    {
        auto w = windowOnBill();
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnDetectColumns")), Qt::LeftButton);
        auto *lastRow = w->findChild<QLineEdit *>(QStringLiteral("edLastRow"));
        // After detection the last row stays at 0.
        QCOMPARE(lastRow->text(), QStringLiteral("0"));
        // Typing "2x2" drops the letter, leaving "22".
        QTest::keyClicks(lastRow, QStringLiteral("2x2"));
        QCOMPARE(lastRow->text(), QStringLiteral("22")); // digits only
        // The Up key steps the number by one, from 22 to 23.
        QTest::keyClick(lastRow, Qt::Key_Up);
        QCOMPARE(lastRow->text(), QStringLiteral("23"));
        w->findChild<QCheckBox *>(QStringLiteral("chbSkipTotals"))->setChecked(true);
        const ExportRequest request = w->currentRequest();
        QCOMPARE(request.lastRow, 23);
        QVERIFY(request.skipTotals);

        const QString output = m_dir->filePath(QStringLiteral("window.xml"));
        // executeTo writes to the given path without asking for a file name.
        w->executeTo(output);
        // Any message means the run failed, so the collected ones are printed when the check
        // fails.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
        ExportRequest engine = request;
        engine.outputFileName = m_dir->filePath(QStringLiteral("engine.xml"));
        bool processFlag = false;
        // The engine run directly on the same request must write a byte-identical file, so the
        // window adds nothing of its own to the output.
        ExportRun(engine, ExportHooks()).execute(processFlag);
        QCOMPARE(readAll(output), readAll(engine.outputFileName));
        // With the last row back at 0 and subtotals kept, the output differs, which shows that the
        // two options actually change what is written.
        engine.lastRow = 0;
        engine.skipTotals = false;
        ExportRun(engine, ExportHooks()).execute(processFlag);
        QVERIFY(readAll(output) != readAll(engine.outputFileName));

        w->close();
        // The settings file uses CRLF line ends and stores both options under [SpecExport].
        QVERIFY(readAll(settingsFile()).contains("[SpecExport]\r\nLastRow=23\r\nSkipTotals=1\r\n"));
    }

    // A template is saved under a trimmed name, applied from the menu as an undo step, kept in the
    // settings file and deleted from a second window.
    void templates_are_saved_applied_and_deleted()
    {
        auto w = windowOnBill();
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnDetectColumns")), Qt::LeftButton);
        // The provider stands in for the name dialog; leading and trailing spaces are removed and
        // the "&" is kept as it is.
        w->setTemplateNameProvider([] { return QStringLiteral("  Смета & ресурсы "); });
        action(*w, "actSaveTemplate")->trigger();
        // An empty name counts as a cancelled dialog, so the second save adds nothing and the
        // count stays at 1.
        w->setTemplateNameProvider([] { return QString(); }); // cancelled: nothing saved
        action(*w, "actSaveTemplate")->trigger();
        QCOMPARE(w->columnSets().templates.size(), 1u);

        // Both columns are changed first so that applying the template visibly sets them back.
        w->columnEdit(scCode)->setText(QStringLiteral("Z"));
        w->columnCheckBox(scCaption1)->setChecked(true);
        auto *templates = w->findChild<QMenu *>(QStringLiteral("mnuColumnTemplates"));
        // The menu builds its entries when it is about to show, so the signal is emitted by hand
        // to fill it.
        Q_EMIT templates->aboutToShow();
        QAction *item = nullptr;
        for (QAction *a : templates->actions()) {
            // In the menu the name's "&" is doubled, because a single "&" in an action's text
            // would mark a mnemonic.
            if (a->text() == QStringLiteral("Смета && ресурсы"))
                item = a;
        }
        QVERIFY(item);
        item->trigger();
        QCOMPARE(w->columnEdit(scCode)->text(), QStringLiteral("B"));
        QVERIFY(!w->columnCheckBox(scCaption1)->isChecked());
        // A template carries columns only, so the first row keeps the 10 that detection set.
        QCOMPARE(field(*w, "edFirstRow"), QStringLiteral("10")); // a template keeps no first row
        // The undo text shows the name with a single "&".
        QCOMPARE(action(*w, "actUndo")->text(), QStringLiteral("&Отменить шаблон «Смета & ресурсы»"));

        w->close();
        QByteArray saved = readAll(settingsFile());
        // Templates are stored as numbered Name and Columns keys, the columns as kind=letter
        // pairs.
        QVERIFY(saved.contains("[ColumnTemplates]\r\nName0=Смета & ресурсы\r\nColumns0=Number=A,Code=B,Unit=D,"));

        // A new window on the same settings file loads the saved template.
        auto again = windowOnBill();
        QCOMPARE(again->columnSets().templates.size(), 1u);
        auto *deleteMenu = again->findChild<QMenu *>(QStringLiteral("mnuDeleteTemplate"));
        Q_EMIT again->findChild<QMenu *>(QStringLiteral("mnuColumnTemplates"))->aboutToShow();
        // The delete submenu is filled by the same aboutToShow of the templates menu, with one
        // entry per template.
        QCOMPARE(deleteMenu->actions().size(), 1);
        deleteMenu->actions().constFirst()->trigger();
        QVERIFY(again->columnSets().templates.empty());
        again->close();
        // After deletion and close, no template key is left in the file.
        QVERIFY(!readAll(settingsFile()).contains("Name0="));
    }

    // The columns of the last export of a sheet are offered again when that sheet is opened, ahead
    // of the header guess.
    void columns_of_the_last_export_are_offered_when_the_sheet_comes_back()
    {
        {
            // The inner block ends this window, so its close has saved the settings before the
            // second window reads them.
            auto w = windowOnBill();
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnDetectColumns")), Qt::LeftButton);
            // An export records the columns it used for this sheet.
            w->executeTo(m_dir->filePath(QStringLiteral("out.xml")));
            // Changed after the export, and kept so by the settings file.
            w->columnEdit(scCode)->setText(QStringLiteral("Z"));
            // Closing saves the hand-changed "Z" as the current column, apart from the remembered
            // export columns.
            w->close();
        }
        auto w = windowOnBill();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The offer quotes the remembered set, with its first row of 10.
        QTRY_VERIFY(entry(*w, QStringLiteral("Столбцы прошлой выгрузки этого листа: первая строка 10;")));
        // The set the user chose goes ahead of the guess from the headers.
        QVERIFY(!entry(*w, QStringLiteral("По заголовкам листа")));
        // Listing the offer leaves the current columns as they were read from the settings.
        QCOMPARE(w->columnEdit(scCode)->text(), QStringLiteral("Z"));
        click(w->problemsPanel()->list(), entry(*w, QStringLiteral("Столбцы прошлой выгрузки")));
        // A click applies the remembered set, bringing the code back to B.
        QCOMPARE(w->columnEdit(scCode)->text(), QStringLiteral("B"));
        // After the check runs again under the applied columns, the offer no longer appears.
        QTRY_VERIFY(!w->problemsWatcher()->isChecking() && !entry(*w, QStringLiteral("Столбцы прошлой выгрузки")));
    }

    // Row 1 of the bill is merged across: one click on a header still opens the menu, and only that.
    void one_click_on_a_preview_header_opens_the_kind_menu_and_moves_the_kind()
    {
        auto w = windowOnBill();
        // A fixed size gives the preview room to scroll sideways, so the click is tested away from
        // the first columns.
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTableView *table = w->preview();
        // The sheet is read on a worker; the header only has sheet columns once it has arrived.
        QTRY_VERIFY(w->previewModel()->sheet());
        QScrollBar *across = table->horizontalScrollBar();
        // Scrolling halfway checks that the click does not scroll the table back.
        across->setValue(across->maximum() / 2);
        const int scrolled = across->value();
        QHeaderView *header = table->horizontalHeader();
        // The section under the middle of the header viewport, found by position and not by a
        // fixed index.
        const int section = header->logicalIndexAt(header->viewport()->width() / 2);
        // Section 0 is the row-class column and sections 1 to 26 are the letters A to Z, so the
        // section number equals the column letter's number.
        QVERIFY(section >= 1 && section <= 26);
        // The click lands 5 pixels inside the section's left edge so that it cannot hit the resize
        // handle between sections.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        auto *menu = w->findChild<QMenu *>(QStringLiteral("mnuPreviewColumn"));
        QVERIFY(menu && menu->isVisible());
        // The scroll position and the selection stay as they were: one click opens the menu and
        // does nothing else.
        QCOMPARE(across->value(), scrolled);
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());

        // The kind on that column by default is ticked; "не использовать" comes first.
        const auto onColumn = TSpecColumn(section - 1); // the defaults are A to Q in kind order
        // The texts of every ticked entry are collected, so the comparison below proves exactly
        // one tick.
        QStringList ticked;
        QAction *caption = nullptr;
        QAction *unused = nullptr;
        for (QAction *item : menu->actions()) {
            if (item->isChecked())
                ticked << item->text();
            // Menu entries carry their kind's index in data; entries without data are skipped by
            // the isValid test.
            if (item->data().isValid() && item->data().toInt() == scCaption)
                caption = item;
            if (item->objectName() == QLatin1String("actColumnUnused"))
                unused = item;
        }
        // Only the kind mapped here by default, section minus one in kind order, is ticked.
        QCOMPARE(ticked, QStringList{specColumnDescription(onColumn)});
        QVERIFY(unused && caption);
        // Choosing "Наименование" moves that kind to this column's letter, while the kind already
        // there stays ticked.
        caption->trigger();
        QCOMPARE(w->columnEdit(scCaption)->text(), columnLetter(section));
        QVERIFY(w->columnCheckBox(onColumn)->isChecked());
        // "не использовать" unticks every kind on the column, both the moved caption and the
        // default one.
        unused->trigger();
        QVERIFY(!w->columnCheckBox(scCaption)->isChecked());
        QVERIFY(!w->columnCheckBox(onColumn)->isChecked());
    }

    // The class column stays pinned on the left while the table scrolls, and a mapped cell's
    // tooltip tells both the written value and the stored value.
    void result_column_stays_at_the_left_and_cells_show_what_is_written()
    {
        auto w = windowOnBill();
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnDetectColumns")), Qt::LeftButton);
        QTableView *table = w->preview();
        QTRY_VERIFY(w->previewModel()->sheet());
        // The frozen view is a second table laid over the preview to show column 0.
        auto *frozen = w->findChild<QTableView *>(QStringLiteral("tblPreviewFrozen"));
        QVERIFY(frozen && frozen->isVisible());
        const QRect before = frozen->geometry();
        // Scrolling to the far right and five rows down must not move the frozen view, while its
        // rows follow.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        table->verticalScrollBar()->setValue(5);
        QCOMPARE(frozen->geometry(), before);
        // The frozen view is exactly as wide as the class column it covers.
        QCOMPARE(before.width(), table->columnWidth(0));
        QCOMPARE(frozen->verticalScrollBar()->value(), 5);
        // Every column but the class column is hidden in the frozen view.
        for (int c = 1; c < frozen->model()->columnCount(); ++c)
            QVERIFY(frozen->isColumnHidden(c));
        // Columns are sized to their content, so the narrow number column stays narrower than the
        // wide caption column.
        QVERIFY(table->columnWidth(1) < table->columnWidth(3)); // "№ п/п" beside "Наименование …"

        // A mapped cell of a position tells what the file gets and what the cell holds.
        PreviewModel *model = w->previewModel();
        // Model column numbers equal sheet column numbers, because column 0 holds the class, so
        // the request's count column indexes the model directly.
        const QModelIndex count = model->index(10, w->currentRequest().columns[scCount]);
        // The tooltip is made asynchronously, hence QTRY_VERIFY; it starts with what goes into the
        // file.
        QTRY_VERIFY(model->data(count, Qt::ToolTipRole).toString().startsWith(QStringLiteral("В файл: ")));
        // Row index 10 is sheet row 11, the first position after the detected first row of 10.
        QCOMPARE(model->data(model->index(10, 0)).toString(), QStringLiteral("позиция 1"));
        // The same tooltip also gives the cell's own content on a new line.
        QVERIFY(model->data(count, Qt::ToolTipRole).toString().contains(QStringLiteral("\nВ ячейке: ")));
    }
};

// QTEST_MAIN supplies the application object and runs every private slot as a test.
QTEST_MAIN(ColumnMappingTest)
#include "ColumnMappingTest.moc"
