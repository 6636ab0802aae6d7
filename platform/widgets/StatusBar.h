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
    // A panel that shows "NUM" while Num Lock is on.
    int addNumLockPanel();
    // A panel that shows "INS", or "OVR" after Insert has switched typing to overwrite.
    int addOverwritePanel();

    // Overwrite mode as the Insert key switches it; editors that honour it read it here.
    bool overwriteMode() const { return m_overwrite; }
    void setOverwriteMode(bool overwrite);
    // Num Lock as last seen: read from the keyboard's indicator where the system shows it,
    // otherwise followed from Num Lock key presses.
    bool numLock() const { return m_numLock; }
    void setNumLock(bool on);

    int panelCount() const { return int(m_panels.size()); }
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    QLabel* panel(int index) const;
    QProgressBar* progressBar(int index) const;
    // Refreshes the clock panels now (the timer does it every second).
    void updateClock();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The part of a hint shown in the status bar: the text after a "|", else the whole hint.
    static QString longHint(const QString& hint);

private:
    enum class Kind { Text, Progress, Clock, NumLock, Overwrite };
    struct Panel
    {
        QWidget* widget;
        Kind kind;
        QString clockFormat; // clock panels only
    };

    void ensureTimer();
    void ensureKeyWatch();
    void updateKeyPanels();
    static int readNumLockIndicator();

    QList<Panel> m_panels;
    QTimer* m_clock = nullptr;
    bool m_keyWatch = false;
    bool m_overwrite = false;
    bool m_numLock = false;
};

} // namespace vorta::widgets
