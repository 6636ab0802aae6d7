/*
 * Pushes a wait cursor onto Qt's override stack and pops it once, through release() or the
 * destructor.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vorta::ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vorta::ui
