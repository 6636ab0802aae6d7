#pragma once

#include <QString>

// The machine-wide mark of a running copy, named from the window title: a short-lived lock that
// serialises the test between copies starting together, and a lock the first copy holds for its
// whole run. Both are lock files in the system's temporary folder.
class TSingleInstance
{
public:
    TSingleInstance() = default;
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when this process now holds the mark for Title; the mark is kept until destruction.
    bool IsFirstInstance(const QString& Title);
    bool HoldsMark() const { return m_markFd >= 0; }
    void Release();

    // The two lock-file names for a title: the critical section and the mark.
    static QString CriticalSectionName(const QString& Title);
    static QString MarkName(const QString& Title);
    // Folder of the lock files (the system's temporary folder unless set, for tests).
    static QString LockDir();

private:
    int m_markFd = -1;
};
