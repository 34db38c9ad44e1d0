#pragma once

class QCoreApplication;
class QLocale;

// Loads Qt's own translations for locale (dialog buttons, file dialogs, system messages) from the
// folder where Qt keeps them and installs them in app. False when there are none for the locale; the
// texts then stay English. The window's own texts are fixed and need none.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale);
