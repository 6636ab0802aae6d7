/*
 * Prepares the process environment for the embedded Firebird engine and ends the process without
 * running exit handlers. The root and lock folder are handed over through environment variables,
 * so useBundledRoot has to run before the engine first reads them. A FIREBIRD or FIREBIRD_LOCK
 * already set is kept.
 */
#include "platform/db/BundledRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace vorta::db {

namespace {

QString writableLockDir(const QString& root)
{
    const QFileInfo own(root + QStringLiteral("/lock"));
    if (own.isDir() && own.isWritable())
        return own.filePath();
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString dir = base + QStringLiteral("/vorta-firebird-lock");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace

QString useBundledRoot(const QString& programDir)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return qEnvironmentVariable("FIREBIRD");
    const QString root = programDir + QStringLiteral("/firebird");
    if (!QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        return {};
    qputenv("FIREBIRD", QFile::encodeName(root));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(writableLockDir(root)));
    return root;
}

} // namespace vorta::db

namespace vorta::db {

void exitWithoutUnloading(int status)
{
    // _Exit runs no atexit handlers or static destructors and need not flush stdio, so buffered
    // output could be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace vorta::db
