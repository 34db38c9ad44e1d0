/*
 * Builds the window's actions and its menu bar, and rebuilds the recent-files and templates
 * submenus from the caller's lists each time one opens. The actions are created with the window as
 * parent, with shortcuts and tooltips. The window connects most of them; this object connects only
 * exit and about. Choosing a recent workbook or a template only emits a signal carrying the stored
 * file or template name, and the window decides what follows. Both lists are held by reference and
 * read at every opening, so they must live as long as the menu.
 */
#include "MainMenu.h"

#include "ColumnSets.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>

MainMenu::MainMenu(QMainWindow *window, const QStringList &recentFiles, const ColumnSetMemory &columnSets)
    : QObject(window), m_window(window), m_recentFiles(recentFiles), m_columnSets(columnSets)
{
    // The captions carry mnemonics ("&"); what is shown stays the caption itself.
    auto makeAction = [window](const QString &caption, const QString &name, const QKeySequence &shortcut) {
        auto *action = new QAction(caption, window);
        // The object name lets the action be looked up with findChild.
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    actOpenFiles = makeAction(QStringLiteral("&Открыть ..."), QStringLiteral("actOpenFiles"), QKeySequence::Open);
    actOpenFiles->setIcon(window->style()->standardIcon(QStyle::SP_DialogOpenButton));
    actOpenFiles->setIconText(actOpenFiles->text()); // keep the dots on the button
    actExecute = makeAction(QStringLiteral("&Выполнить"), QStringLiteral("actExecute"), Qt::Key_F9);
    actStop = makeAction(QStringLiteral("&Стоп"), QStringLiteral("actStop"), Qt::Key_Escape);
    actExit = makeAction(QStringLiteral("В&ыход"), QStringLiteral("actExit"), QKeySequence::Quit);
    actAbout = makeAction(QStringLiteral("&О программе"), QStringLiteral("actAbout"), QKeySequence());
    actUndo = makeAction(QStringLiteral("&Отменить"), QStringLiteral("actUndo"), QKeySequence::Undo);
    actRedo = makeAction(QStringLiteral("П&овторить"), QStringLiteral("actRedo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // setShortcuts replaces the single key given above and keeps Ctrl+Y first, so shortcut() still
    // names Ctrl+Y, while Ctrl+Shift+Z works as well.
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    actDetectColumns = makeAction(QStringLiteral("&Определить по заголовкам"), QStringLiteral("actDetectColumns"),
                                  QKeySequence(Qt::CTRL | Qt::Key_D));
    actSaveTemplate = makeAction(QStringLiteral("&Сохранить текущие ..."), QStringLiteral("actSaveTemplate"), QKeySequence());
    // The tooltip is the caption without its mnemonic marks, followed by the first shortcut in the
    // platform's notation. For example, "&Выполнить" with F9 gives "Выполнить (F9)".
    for (QAction *action : {actOpenFiles, actExecute, actStop, actDetectColumns})
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(action->text()).remove(QLatin1Char('&')),
                                                         action->shortcut().toString(QKeySequence::NativeText)));
    connect(actExit, &QAction::triggered, window, &QWidget::close);
    connect(actAbout, &QAction::triggered, this, &MainMenu::actAboutExecute);

    // The menu bar keeps its three entries; the "Файл" menu also lists the commands with their keys,
    // which a menu bar cannot show, and the recent workbooks.
    QMenuBar *bar = window->menuBar();
    QMenu *fileMenu = bar->addMenu(QStringLiteral("&Файл"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    fileMenu->addAction(actOpenFiles);
    m_recentMenu = fileMenu->addMenu(QStringLiteral("&Последние файлы"));
    m_recentMenu->setObjectName(QStringLiteral("mnuRecentFiles"));
    // The submenu is rebuilt on every opening, so it shows the current list and the current
    // enabled state of "Открыть ...".
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainMenu::fillRecentFilesMenu);
    fileMenu->addSeparator();
    fileMenu->addAction(actExecute);
    fileMenu->addAction(actStop);
    fileMenu->addSeparator();
    fileMenu->addAction(actExit);
    QMenu *editMenu = bar->addMenu(QStringLiteral("&Правка"));
    editMenu->setObjectName(QStringLiteral("mnuEdit"));
    editMenu->addAction(actUndo);
    editMenu->addAction(actRedo);
    editMenu->addSeparator();
    editMenu->addAction(actDetectColumns);
    m_templatesMenu = editMenu->addMenu(QStringLiteral("&Шаблоны столбцов"));
    m_templatesMenu->setObjectName(QStringLiteral("mnuColumnTemplates"));
    m_deleteTemplateMenu = new QMenu(QStringLiteral("&Удалить"), m_templatesMenu);
    m_deleteTemplateMenu->setObjectName(QStringLiteral("mnuDeleteTemplate"));
    connect(m_templatesMenu, &QMenu::aboutToShow, this, &MainMenu::fillTemplatesMenu);
    fillTemplatesMenu(); // its commands are found before it first opens
    bar->addAction(actExecute);
    bar->addAction(actStop);
    QMenu *helpMenu = bar->addMenu(QStringLiteral("Спр&авка")); // "С" belongs to "Стоп"
    helpMenu->addAction(actAbout);
}

void MainMenu::fillRecentFilesMenu()
{
    m_recentMenu->clear();
    for (const QString &fileName : m_recentFiles) {
        // "&" in a name would be taken for a mnemonic.
        QAction *item = m_recentMenu->addAction(QDir::toNativeSeparators(fileName).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A recent workbook is opened as "Открыть ..." opens one: not during a run.
        item->setEnabled(actOpenFiles->isEnabled());
        // The lambda captures the stored name, so the signal carries it without the native
        // separators or doubled ampersands used for display.
        connect(item, &QAction::triggered, this, [this, fileName] { Q_EMIT recentFileChosen(fileName); });
    }
    // With no recent workbooks the submenu stays in place, shown disabled.
    m_recentMenu->setEnabled(!m_recentFiles.isEmpty());
}

// "Сохранить текущие ...", then the templates to apply, then "Удалить" with the templates to delete.
void MainMenu::fillTemplatesMenu()
{
    // Both menus are emptied first so that repeated openings do not pile up items. The delete
    // submenu is added back at the end only when there are templates to delete.
    m_templatesMenu->clear();
    m_deleteTemplateMenu->clear();
    m_templatesMenu->addAction(actSaveTemplate);
    if (m_columnSets.templates.empty())
        return;
    m_templatesMenu->addSeparator();
    for (const ColumnSetMemory::Template &t : m_columnSets.templates) {
        const QString name = t.name;
        // A name "A&B" becomes "A&&B", which the menu displays as "A&B", while the signal still
        // carries "A&B".
        const QString shown = QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = m_templatesMenu->addAction(shown);
        // Template items follow the save command's enabled state at the moment the menu opens.
        item->setEnabled(actSaveTemplate->isEnabled());
        connect(item, &QAction::triggered, this, [this, name] { Q_EMIT templateChosen(name); });
        QAction *remove = m_deleteTemplateMenu->addAction(shown);
        connect(remove, &QAction::triggered, this, [this, name] { Q_EMIT templateDeleteChosen(name); });
    }
    m_templatesMenu->addSeparator();
    m_templatesMenu->addMenu(m_deleteTemplateMenu);
}

void MainMenu::actAboutExecute()
{
    // The box takes rich text, so the window title is HTML-escaped before it goes in. The version
    // comes from the SPECEXPORT_VERSION macro.
    QMessageBox::about(m_window, QStringLiteral("О программе"),
                       QStringLiteral("<p><b>%1</b><br>Версия %2</p>"
                                      "<p>Переносит спецификацию или ведомость объёмов работ из листа книги Excel "
                                      "(.xls, .xlsx) в файл сметы XML: разделы, заголовки, позиции, цены и "
                                      "ресурсные строки.</p>"
                                      "<p>Та же выгрузка из командной строки: <tt>specexport-cli --help</tt>.</p>")
                           .arg(m_window->windowTitle().toHtmlEscaped(), QStringLiteral(SPECEXPORT_VERSION)));
}
