#pragma once

#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

namespace vorta::widgets {

// A status bar of fixed panels: text panels, a progress panel and a clock panel, addressed by
// their index in the order they were added.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // A text panel; width < 0 sizes it to its text, stretch > 0 lets it take the free room.
    int addPanel(int width = -1, int stretch = 0);
    // A progress panel with the range 0..100.
    int addProgressPanel(int width = 120);
    // A panel that shows the current date and time, refreshed every second.
    int addClockPanel(const QString& format = {});

    int panelCount() const { return int(m_panels.size()); }
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    QLabel* panel(int index) const;
    QProgressBar* progressBar(int index) const;
    // Refreshes the clock panels now (the timer does it every second).
    void updateClock();

    // The part of a hint shown in the status bar: the text after a "|", else the whole hint.
    static QString longHint(const QString& hint);

private:
    struct Panel
    {
        QWidget* widget;
        QString clockFormat; // clock panels only
    };

    QList<Panel> m_panels;
    QTimer* m_clock = nullptr;
};

} // namespace vorta::widgets
