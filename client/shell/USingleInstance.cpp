/*
 * Finds out whether this process is the first for a title by locking two files with flock.
 * IsFirstInstance holds the section lock only while it tries the mark, and a winner keeps the
 * mark's descriptor in m_markFd until Release. The locks count, not the files: these stay on disk,
 * and the system drops a lock when its process ends, even after a crash.
 */
#include "client/shell/USingleInstance.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A title may hold characters a file name cannot; they become "_".
QString safeFileName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (c == u'/' || c == u'\\' || c == QChar(0) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return result;
}

int openLockFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Never follow a link planted in the shared folder; other users' copies may open the file
    // read-only, which is enough for a lock.
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The umask may have narrowed the mode at creation; this widens it again for other users. It
    // fails harmlessly for anyone but the file's owner.
    if (fd >= 0)
        ::fchmod(fd, 0666);
    return fd;
}

} // namespace

TSingleInstance::~TSingleInstance()
{
    Release();
}

QString TSingleInstance::LockDir()
{
    const QByteArray overridden = qgetenv("VORTA_LOCK_DIR");
    return overridden.isEmpty() ? QDir::tempPath() : QFile::decodeName(overridden);
}

QString TSingleInstance::CriticalSectionName(const QString& Title)
{
    return Title + u".OneInstance32.CriticalSection"_s;
}

QString TSingleInstance::MarkName(const QString& Title)
{
    return Title + u"OneInstance32.Default"_s;
}

bool TSingleInstance::IsFirstInstance(const QString& Title)
{
    // A mark still held here would conflict with the new descriptor, even within one process.
    Release();
    const QDir dir(LockDir());
    const int section = openLockFile(dir.filePath(safeFileName(CriticalSectionName(Title))));
    if (section >= 0)
        ::flock(section, LOCK_EX);

    const int mark = openLockFile(dir.filePath(safeFileName(MarkName(Title))));
    bool first = false;
    if (mark >= 0) {
        // LOCK_NB makes a held mark fail at once instead of waiting for the other copy to end.
        first = ::flock(mark, LOCK_EX | LOCK_NB) == 0;
        if (first)
            m_markFd = mark;
        else
            ::close(mark);
    }

    if (section >= 0) {
        ::flock(section, LOCK_UN);
        ::close(section);
    }
    return first;
}

void TSingleInstance::Release()
{
    if (m_markFd >= 0) {
        ::flock(m_markFd, LOCK_UN);
        ::close(m_markFd);
        // Makes a repeated Release, such as the destructor's, do nothing.
        m_markFd = -1;
    }
}
