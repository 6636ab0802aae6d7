/*
 * Gathers the causes that can change which commands are enabled and answers them with one pass
 * over the rules. Signals from watched data sets, focus changes and filtered input events end in
 * Schedule, which queues UpdateNow through a zero timer. UpdateNow then runs the rules in the
 * order they were added and drops those whose owner is gone. m_scheduled links the two, so a burst
 * of causes queues one pass.
 */
#include "client/shell/UActionDispatcher.h"

#include "platform/db/AbstractDataSet.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

TActionDispatcher* TActionDispatcher::Instance()
{
    // The application owns the object; the QPointer turns null when it is destroyed, so no
    // dangling pointer is returned.
    static QPointer<TActionDispatcher> instance;
    if (!instance)
        instance = new TActionDispatcher(QCoreApplication::instance());
    return instance;
}

TActionDispatcher::TActionDispatcher(QObject* parent) : QObject(parent)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QApplication::focusChanged, this, &TActionDispatcher::Schedule);
    app->installEventFilter(this);
}

void TActionDispatcher::AddRule(QObject* Owner, std::function<void()> Rule)
{
    m_rules.append({Owner, std::move(Rule)});
}

void TActionDispatcher::Watch(vorta::db::AbstractDataSet* DataSet)
{
    if (!DataSet)
        return;
    using vorta::db::AbstractDataSet;
    connect(DataSet, &AbstractDataSet::stateChanged, this, &TActionDispatcher::Schedule);
    connect(DataSet, &AbstractDataSet::currentRowChanged, this, &TActionDispatcher::Schedule);
    connect(DataSet, &AbstractDataSet::layoutReset, this, &TActionDispatcher::Schedule);
    connect(DataSet, &AbstractDataSet::rowInserted, this, &TActionDispatcher::Schedule);
    connect(DataSet, &AbstractDataSet::rowRemoved, this, &TActionDispatcher::Schedule);
}

void TActionDispatcher::Schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &TActionDispatcher::UpdateNow);
}

void TActionDispatcher::UpdateNow()
{
    // Cleared before the rules run, so that a change made by a rule can queue another pass.
    m_scheduled = false;
    // Owners may go away while the update runs (a rule closing a window).
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (!m_rules[i].Owner) {
            m_rules.removeAt(i--);
            continue;
        }
        // The copy keeps the function alive if the rule adds further rules and the list
        // reallocates while it runs.
        const auto run = m_rules[i].Run;
        run();
    }
}

bool TActionDispatcher::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::ShortcutOverride:
        Schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
