#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace vorta::db {
class AbstractDataSet;
}

// The one place where commands are enabled. Instead of each window polling its rules on a timer,
// the dispatcher re-evaluates them all when something they depend on may have changed: the
// keyboard focus moved, a watched data set changed state, rows or current row, or the program
// became idle after user input (a key, a click, a window shown or activated). Several causes in a
// row give one update, run once the event loop is idle. Each owner of commands adds its rule: a
// module window its virtual TSlaveForm::UpdateActions (while it is visible), the system module
// its shared commands.
class TActionDispatcher : public QObject
{
    Q_OBJECT
public:
    // The dispatcher of the program, made on first use.
    static TActionDispatcher* Instance();

    // A rule run with every update while Owner lives.
    void AddRule(QObject* Owner, std::function<void()> Rule);
    // Changes of this data set's state, rows or current row call for an update.
    void Watch(vorta::db::AbstractDataSet* DataSet);

    // Asks for an update once the event loop is idle (calls in a row give one update).
    void Schedule();
    // Runs every rule now.
    void UpdateNow();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TActionDispatcher(QObject* parent);

    struct Rule
    {
        QPointer<QObject> Owner;
        std::function<void()> Run;
    };
    QList<Rule> m_rules;
    bool m_scheduled = false;
};
