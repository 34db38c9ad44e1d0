#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
struct ColumnSetMemory;

// The window's commands and its menu bar: "Файл" (open, the recent workbooks, run, stop, exit),
// "Правка" (undo and redo of the column fills, "Определить по заголовкам", "Шаблоны столбцов"),
// "Выполнить", "Стоп" and "Справка" with "О программе". The commands are the window's children; what
// they do is connected by the window, except "Выход" (closes it) and "О программе".
class MainMenu : public QObject
{
    Q_OBJECT
public:
    // recentFiles: the workbooks the recent-files menu lists, the latest first; columnSets: the templates
    // the templates menu lists; both read each time their menu opens.
    MainMenu(QMainWindow *window, const QStringList &recentFiles, const ColumnSetMemory &columnSets);

    QAction *actOpenFiles = nullptr;
    QAction *actExecute = nullptr;
    QAction *actStop = nullptr;
    QAction *actExit = nullptr;
    QAction *actAbout = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;
    QAction *actDetectColumns = nullptr;
    QAction *actSaveTemplate = nullptr;

Q_SIGNALS:
    // A workbook chosen in the recent-files menu.
    void recentFileChosen(const QString &fileName);
    // A template chosen to be applied, or to be deleted.
    void templateChosen(const QString &name);
    void templateDeleteChosen(const QString &name);

private:
    void fillRecentFilesMenu();
    void fillTemplatesMenu();
    void actAboutExecute();

    QMainWindow *m_window;
    const QStringList &m_recentFiles;
    QMenu *m_recentMenu = nullptr;
    const ColumnSetMemory &m_columnSets;
    QMenu *m_templatesMenu = nullptr;
    QMenu *m_deleteTemplateMenu = nullptr;
};
