#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vorta::db {
class Error;
}

// The common server-error message, "Ошибка! Сообщение сервера:\r%s". A refusal a user can cause
// by ordinary work (a referenced row deleted, a duplicate key, an empty required column, a text
// too long, a row another user holds) gets a Russian sentence before the server's own text.
QString ServerErrorText(const vorta::db::Error& E);
QString ServerErrorMessage(const vorta::db::Error& E);
// The same message around a text that is no server error.
QString ServerErrorMessage(const QString& Text);

// Runs a step of a command (a post, an insert, a delete): a server refusal is shown with the
// common message over Parent, an abort (its handler has said why already) is silent. True when
// the step ran through.
bool RunGuarded(const std::function<void()>& Body, QWidget* Parent);
