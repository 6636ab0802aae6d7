#pragma once

#include <QString>

// Keeps the stored connection password out of clear text: sealed with a secret key that belongs
// to the user (a key file readable by that user only), and opened again on reading. A value
// written by an older installation in clear text is taken as it stands.
class TPasswordStore
{
public:
    // The sealed text form of a password; an empty password stays empty.
    static QString Protect(const QString& Password);
    // The password of a sealed or a clear value; a sealed value this user cannot open gives an
    // empty password (the login dialog then asks for it).
    static QString Unprotect(const QString& Stored);
    static bool IsProtected(const QString& Stored);
    // The user's key file (created with mode 0600 on first use).
    static QString KeyFilePath();
};
