#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The database objects whose privileges the administrator grants one by one: the text shown,
// which of select, insert, update, delete and execute apply, and the objects (";"-separated).
struct TRightsObject
{
    const char16_t* Text;
    std::array<bool, 5> Applies;
    const char16_t* Objects;
};

// The object table; a row's position is its idkey.
extern const std::array<TRightsObject, 41> RightsObjects;

// The privilege words in the order of the rights grid's columns, and their catalogue letters.
extern const std::array<const char16_t*, 5> PrivilegeWords;
extern const std::array<char16_t, 5> PrivilegeLetters;

// A name fit for an administrative statement: Latin letters, digits, "_" and "$", beginning
// with a letter, at most 31 characters (after the catalogue's padding is trimmed).
bool IsPlainIdentifier(const QString& Name);
// The name written as a double-quoted identifier with exactly its text.
QString QuotedIdentifier(const QString& Name);

// GRANT or REVOKE one privilege (an index into PrivilegeWords) on every object of the row
// to or from the grantee; execute goes on a procedure.
QStringList GrantStatements(int ObjectRow, int Privilege, const QString& Grantee, bool Grant);
// The 37 statements of the initial privileges for the grantee.
QStringList InitialPrivilegeStatements(const QString& Grantee);
