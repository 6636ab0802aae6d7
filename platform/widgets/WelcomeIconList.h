#pragma once

#include <QIcon>
#include <QListWidget>
#include <QString>

namespace vorta::widgets {

class OutlookBar;

// The welcome window's list: one large icon per launcher item, read-only and arranged to the
// window's width. A double click (or Enter) reports the launcher list and item it stands for.
class WelcomeIconList : public QListWidget
{
    Q_OBJECT
public:
    explicit WelcomeIconList(QWidget* parent = nullptr);

    void addModule(const QIcon& icon, const QString& caption, const QString& listName, int item);
    // One icon per item of every page of the bar, in page order and then item order.
    void fillFrom(const OutlookBar& bar);
    QString listNameAt(int row) const;
    int itemIndexAt(int row) const;
    // Reports the row as chosen, as a double click on it would.
    void activateRow(int row);

signals:
    void moduleActivated(const QString& listName, int item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vorta::widgets
