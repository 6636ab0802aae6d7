/*
 * Seals a password with libsodium's secret-key encryption and opens it again, using a random key
 * kept in a file in the user's configuration folder. Protect creates that key when there is none,
 * while Unprotect only reads it. The stored text is a prefix followed by Base64 of nonce,
 * authentication tag and ciphertext. Failures come back as an empty string, not as an exception.
 */
#include "client/data/UPasswordStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Tells sealed values from clear ones. Values already stored carry it, so changing it would make
// them pass for clear text.
const QString kPrefix = u"{sodium}"_s;

bool sodiumReady()
{
    // The static makes initialisation run once. sodium_init gives 0 or 1 on success and -1 on
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads the user's key, creating it when create is set and there is none.
bool loadKey(unsigned char* key, bool create)
{
    const QString path = TPasswordStore::KeyFilePath();
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // One byte more than the key is requested, so that a file that is too long is noticed as
        // well as one that is too short.
        const QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
        if (bytes.size() != crypto_secretbox_KEYBYTES)
            return false;
        std::memcpy(key, bytes.constData(), crypto_secretbox_KEYBYTES);
        return true;
    }
    // A newly made key could not open a value sealed earlier, so reading does not create one.
    if (!create)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    crypto_secretbox_keygen(key);
    // Created with owner-only rights before any byte of the key is written.
    const mode_t old = ::umask(077);
    // NewOnly makes the opening fail if the file has appeared since the check above, so another
    // process's key is not overwritten.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened)
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint64 written =
        file.write(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    file.close();
    return written == crypto_secretbox_KEYBYTES;
}

} // namespace

QString TPasswordStore::KeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/vorta/password.key"_s;
}

bool TPasswordStore::IsProtected(const QString& Stored)
{
    return Stored.startsWith(kPrefix);
}

QString TPasswordStore::Protect(const QString& Password)
{
    if (Password.isEmpty() || !sodiumReady())
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true))
        return {};
    const QByteArray plain = Password.toUtf8();
    // The layout is 24 bytes of nonce, 16 of tag, then the text. An 8-byte password gives 48
    // bytes, or 64 Base64 characters after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), 0);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call is required with a reused key; it also makes the same password
    // seal to a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
                          nonce, key);
    sodium_memzero(key, sizeof key);
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

QString TPasswordStore::Unprotect(const QString& Stored)
{
    if (!IsProtected(Stored))
        return Stored;
    if (!sodiumReady())
        return {};
    const QByteArray sealed = QByteArray::fromBase64(Stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold nonce and tag, and would give a negative size for the plain
    // text below.
    if (sealed.size() < overhead)
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, false))
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, 0);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key);
    sodium_memzero(key, sizeof key);
    // A nonzero result means the tag did not match, because the key is another one or the text was
    // altered.
    return rc == 0 ? QString::fromUtf8(plain) : QString();
}
