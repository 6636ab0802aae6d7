#include "widgets/StatusBar.h"

#include <QDateTime>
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
    label->setTextFormat(Qt::PlainText);
    if (width >= 0)
        label->setFixedWidth(width);
    if (stretch > 0)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addPermanentWidget(label, stretch);
    m_panels.append(Panel{label, QString()});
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
    m_panels.append(Panel{bar, QString()});
    return int(m_panels.size()) - 1;
}

int StatusBar::addClockPanel(const QString& format)
{
    const int index = addPanel();
    m_panels[index].clockFormat =
        format.isEmpty() ? QLocale().dateTimeFormat(QLocale::ShortFormat) : format;
    if (!m_clock) {
        m_clock = new QTimer(this);
        m_clock->setInterval(1000);
        connect(m_clock, &QTimer::timeout, this, &StatusBar::updateClock);
        m_clock->start();
    }
    updateClock();
    return index;
}

void StatusBar::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const Panel& panel : std::as_const(m_panels)) {
        if (!panel.clockFormat.isEmpty())
            static_cast<QLabel*>(panel.widget)->setText(QLocale().toString(now, panel.clockFormat));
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
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace vorta::widgets
