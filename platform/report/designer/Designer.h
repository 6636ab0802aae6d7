#pragma once

#include "platform/report/Engine.h"
#include "platform/report/Template.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace vorta::settings {
class IniFile;
}

namespace vorta::report::designer {

// A function of the program that templates may call, offered by the expression builder under
// its category. The description is "Call/Meaning": the call is inserted, the meaning shown.
struct FunctionDescription
{
    QString category;    // "Параметры приложения"
    QString name;        // "GetAppValue"
    QString description; // "GetAppValue(<Value>)/Значение из текущего модуля"
};

// Called by the save commands: saveAs is false for "Сохранить" and true for "Сохранить как";
// saved comes in true and the hook may set it false. The designer counts the template as saved
// (design() returns true) when a save left saved true.
using SaveHook =
    std::function<void(const Template& t, const QString& name, bool saveAs, bool& saved)>;

// What the designer needs from its caller; every member may stay unset.
struct DesignContext
{
    // The connection the query editor's "Проверить" and the preview read (read-only
    // transactions only). None: queries cannot be checked, and the preview runs without data.
    db::Database* database = nullptr;
    // The program's functions for the preview (as RunContext::userFunction).
    std::function<std::optional<expr::Value>(const QString&, const QList<expr::Value>&)>
        userFunction;
    // Offered by the expression builder beside the built-in functions.
    QList<FunctionDescription> functions;
    // The function (upper case, e.g. "GETAPPVALUE") whose one argument names a value of the
    // program; in the designer's preview those names take the test values of the table
    // "Значения для просмотра" instead of calling userFunction. Empty: no such table.
    QString valueFunction;
    // Where the designer keeps its window placement, grid and the test values (per user);
    // none: nothing is kept.
    settings::IniFile* settings = nullptr;
    QString settingsSection = QStringLiteral("Дизайнер шаблона");
    // Unset: Designer::standardSave.
    SaveHook save;
    QWidget* parent = nullptr;
};

// The template designer: a modal window over a copy of the template with the page and its
// bands, a palette, a property panel, text, query, parameter and page editors, undo and redo,
// preview, and the commands open ".frf", save, save as file and close.
class Designer
{
public:
    // Designs t under the title name. Returns true when the template was saved (the last save
    // command left the saved flag true): t then holds the saved design and the caller writes
    // it. Otherwise t is unchanged. Closing with changes since the last save asks "Сохранить
    // изменения в отчете?" (Yes saves, No discards, Cancel stays).
    static bool design(Template& t, const QString& name, const DesignContext& context = {});

    // The usual save hook: save leaves saved true; save as sets it false and asks "Сохранить
    // отчет в виде файла?", on Yes the file dialog "Зберегти" ("Файл звіта (*.frf)", extension
    // "frf" added when none is typed) and the template's bytes written to the file chosen.
    static void standardSave(const Template& t, const QString& name, bool saveAs, bool& saved);
};

} // namespace vorta::report::designer
