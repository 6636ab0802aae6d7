/*
 * Turns database errors into the messages the user sees and runs command steps under a common
 * guard. ServerErrorText looks up the error's kind in a table of Russian sentences,
 * ServerErrorMessage puts the common heading before it, and RunGuarded shows the result when a
 * step fails.
 */
#include "client/data/UServerError.h"

#include "platform/db/Abort.h"
#include "platform/db/Error.h"
#include "platform/db/ErrorKind.h"
#include "platform/ui/Ui.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;
using vorta::db::ErrorKind;

namespace {

// One sentence per kind of refusal; the server's text follows it on the next line.
const std::array<std::pair<ErrorKind, const char16_t*>, 6> kSentences{{
    {ErrorKind::ReferencedRow,
     u"Запись используется в других документах или списках и не может быть удалена."},
    {ErrorKind::MissingReference,
     u"Указанное значение отсутствует в связанном списке: выберите существующую запись."},
    {ErrorKind::DuplicateKey, u"Запись с таким значением уже существует."},
    {ErrorKind::NotNull, u"Не заполнено обязательное поле или его значение недопустимо."},
    {ErrorKind::StringTooLong, u"Введенный текст длиннее, чем допускает поле."},
    {ErrorKind::LockConflict,
     u"Запись изменена или заблокирована другим пользователем. Повторите операцию позже."},
}};

const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;

} // namespace

// For a duplicate key the result is the matching sentence, a line break and the server's text. A
// kind without a sentence gives the server's text alone.
QString ServerErrorText(const vorta::db::Error& E)
{
    const ErrorKind kind = vorta::db::errorKind(E);
    for (const auto& [k, sentence] : kSentences) {
        if (k == kind)
            return QString::fromUtf16(sentence) + u'\r' + E.message();
    }
    return E.message();
}

QString ServerErrorMessage(const vorta::db::Error& E)
{
    return kServerError + ServerErrorText(E);
}

QString ServerErrorMessage(const QString& Text)
{
    return kServerError + Text;
}

// False covers both a silent abort and a reported server error. Exceptions of other types pass
// through to the caller, and nothing is rolled back here.
bool RunGuarded(const std::function<void()>& Body, QWidget* Parent)
{
    try {
        Body();
        return true;
    } catch (const vorta::db::Abort&) {
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), Parent);
    }
    return false;
}
