/*
 * Keeps a list of panels and fills those that show the time, Num Lock and the overwrite mode. A
 * clock or Num Lock panel starts one shared timer of a second, and a Num Lock or overwrite panel
 * installs this object as an event filter on the application; both are set up once, however many
 * panels ask. Key presses and timer ticks change the two mode flags through their setters, which
 * then redraw the key panels. The index returned on adding a panel is its place in the list, and
 * since panels are not removed it stays valid.
 */
#include "platform/widgets/StatusBar.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

namespace vorta::widgets {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

int StatusBar::addPanel(int width, int stretch)
{
    auto* label = new QLabel(this);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(3, 0, 3, 0);
    // Plain text keeps a caption with angle brackets from being read as markup.
    label->setTextFormat(Qt::PlainText);
    if (width >= 0)
        label->setFixedWidth(width);
    // Ignored drops the text's width from the size hint, so a long text is cut instead of widening
    // the whole bar.
    if (stretch > 0)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addPermanentWidget(label, stretch);
    m_panels.append(Panel{label, Kind::Text, QString()});
    return int(m_panels.size()) - 1;
}

int StatusBar::addProgressPanel(int width)
{
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedWidth(width);
    bar->setMaximumHeight(fontMetrics().height() + 4);
    addPermanentWidget(bar);
    m_panels.append(Panel{bar, Kind::Progress, QString()});
    return int(m_panels.size()) - 1;
}

int StatusBar::addClockPanel(const QString& format)
{
    const int index = addPanel();
    m_panels[index].kind = Kind::Clock;
    m_panels[index].clockFormat =
        format.isEmpty() ? QLocale().dateTimeFormat(QLocale::ShortFormat) : format;
    ensureTimer();
    // Fills the new panel now; otherwise it would stay blank until the next tick.
    updateClock();
    return index;
}

int StatusBar::addNumLockPanel()
{
    // The width comes from the word itself, so the panel keeps its size while the text switches
    // between NUM and nothing.
    const int index = addPanel(fontMetrics().horizontalAdvance(QStringLiteral("NUM")) + 14);
    m_panels[index].kind = Kind::NumLock;
    panel(index)->setAlignment(Qt::AlignCenter);
    // A result of -1 means no indicator could be read, and the flag then keeps its value.
    const int indicator = readNumLockIndicator();
    if (indicator >= 0)
        m_numLock = indicator == 1;
    ensureKeyWatch();
    // Needed even without a clock panel, because the tick is also what reads the indicator again.
    ensureTimer();
    updateKeyPanels();
    return index;
}

int StatusBar::addOverwritePanel()
{
    const int index = addPanel(fontMetrics().horizontalAdvance(QStringLiteral("OVR")) + 14);
    m_panels[index].kind = Kind::Overwrite;
    panel(index)->setAlignment(Qt::AlignCenter);
    ensureKeyWatch();
    updateKeyPanels();
    return index;
}

void StatusBar::setOverwriteMode(bool overwrite)
{
    m_overwrite = overwrite;
    updateKeyPanels();
}

void StatusBar::setNumLock(bool on)
{
    m_numLock = on;
    updateKeyPanels();
}

void StatusBar::ensureTimer()
{
    if (m_clock)
        return;
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusBar::updateClock);
    m_clock->start();
}

void StatusBar::ensureKeyWatch()
{
    // Without an application the flag stays false, so a panel added later tries again.
    if (m_keyWatch || !qApp)
        return;
    m_keyWatch = true;
    qApp->installEventFilter(this);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press passes the application once per receiving object; count it at the
    // window it is delivered to first, the focus widget.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Insert and the like do not count, and repeats are skipped, since holding the key
        // down would flip the mode back and forth.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier &&
            !key->isAutoRepeat())
            setOverwriteMode(!m_overwrite);
        else if (key->key() == Qt::Key_NumLock && !key->isAutoRepeat())
            setNumLock(!m_numLock);
    }
    // The key is just observed here and still goes on to the focus widget.
    return QStatusBar::eventFilter(watched, event);
}

int StatusBar::readNumLockIndicator()
{
    // Linux shows keyboard indicators as LED devices; any keyboard's Num Lock LED will do.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names =
        leds.entryList({QStringLiteral("*numlock*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile file(leds.filePath(name + QStringLiteral("/brightness")));
        // The first file that opens decides: "1" gives 1 and "0" gives 0, while one that cannot be
        // opened leaves the choice to the next.
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed().toInt() > 0 ? 1 : 0;
    }
    return -1;
}

void StatusBar::updateKeyPanels()
{
    for (const Panel& panel : std::as_const(m_panels)) {
        // Null for a progress panel; the kinds tested below are made by addPanel and so hold
        // labels.
        auto* label = qobject_cast<QLabel*>(panel.widget);
        if (panel.kind == Kind::NumLock)
            label->setText(m_numLock ? QStringLiteral("NUM") : QString());
        else if (panel.kind == Kind::Overwrite)
            label->setText(m_overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
    }
}

void StatusBar::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    bool hasNumLock = false;
    for (const Panel& panel : std::as_const(m_panels)) {
        hasNumLock = hasNumLock || panel.kind == Kind::NumLock;
        if (panel.kind == Kind::Clock)
            static_cast<QLabel*>(panel.widget)->setText(QLocale().toString(now, panel.clockFormat));
    }
    // The indicator also changes from other programs; look again with the clock.
    if (hasNumLock) {
        // Redraws just on a difference; -1 leaves the state followed from key presses alone.
        const int indicator = readNumLockIndicator();
        if (indicator >= 0 && (indicator == 1) != m_numLock)
            setNumLock(indicator == 1);
    }
}

void StatusBar::setPanelText(int index, const QString& text)
{
    if (QLabel* label = panel(index))
        label->setText(text);
}

QString StatusBar::panelText(int index) const
{
    const QLabel* label = panel(index);
    return label ? label->text() : QString();
}

QLabel* StatusBar::panel(int index) const
{
    // A progress panel gives null as a wrong index does, so setPanelText ignores both.
    return index >= 0 && index < m_panels.size() ? qobject_cast<QLabel*>(m_panels[index].widget)
                                                 : nullptr;
}

QProgressBar* StatusBar::progressBar(int index) const
{
    return index >= 0 && index < m_panels.size()
               ? qobject_cast<QProgressBar*>(m_panels[index].widget)
               : nullptr;
}

QString StatusBar::longHint(const QString& hint)
{
    // Splits at the first bar: "Open|Opens a file" gives "Opens a file", and "a|b|c" gives "b|c".
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace vorta::widgets
