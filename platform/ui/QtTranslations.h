#pragma once

namespace vorta::ui {

// Loads Qt's own translations for the default locale (the print, page setup, file and colour
// dialogs, the standard buttons), once; false when they are not installed.
bool installQtTranslations();

} // namespace vorta::ui
