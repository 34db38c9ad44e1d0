#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;

// The window's commands and its menu bar: "Файл" (open, the recent workbooks, run, stop, exit),
// "Выполнить", "Стоп" and "Справка" with "О программе". The commands are the window's children; what
// they do is connected by the window, except "Выход" (closes it) and "О программе".
class MainMenu : public QObject
{
    Q_OBJECT
public:
    // recentFiles: the workbooks the recent-files menu lists, the latest first; read each time it opens.
    MainMenu(QMainWindow *window, const QStringList &recentFiles);

    QAction *actOpenFiles = nullptr;
    QAction *actExecute = nullptr;
    QAction *actStop = nullptr;
    QAction *actExit = nullptr;
    QAction *actAbout = nullptr;

Q_SIGNALS:
    // A workbook chosen in the recent-files menu.
    void recentFileChosen(const QString &fileName);

private:
    void fillRecentFilesMenu();
    void actAboutExecute();

    QMainWindow *m_window;
    const QStringList &m_recentFiles;
    QMenu *m_recentMenu = nullptr;
};
