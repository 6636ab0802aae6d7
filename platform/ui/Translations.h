#pragma once

class QCoreApplication;
class QLocale;

namespace vorta::ui {

// Loads Qt's own translations for the locale (qtbase: the standard dialogs' buttons, the file,
// colour and print dialogs), so that no English text of Qt reaches the user. Returns whether a
// translation was found; without one Qt's texts stay as they are.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace vorta::ui
