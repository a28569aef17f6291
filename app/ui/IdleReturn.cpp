/*
 * Closes every visible top-level window except the kiosk after a span without input. The
 * constructor filters all application events; key, mouse, wheel and touch-begin events restart a
 * single-shot timer, and its timeout runs returnToKiosk. setIdleMs stops the timer and restarts it
 * only for a positive interval, so zero or less turns the return off.
 */
#include "app/ui/IdleReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

IdleReturn::IdleReturn(QWidget* kiosk, int idleMs, QObject* parent)
    : QObject(parent), m_kiosk(kiosk), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { returnToKiosk(); });
    qApp->installEventFilter(this);
    setIdleMs(idleMs);
}

void IdleReturn::setIdleMs(int idleMs)
{
    m_timer->stop();
    m_idleMs = idleMs;
    if (idleMs > 0) {
        m_timer->setInterval(idleMs);
        m_timer->start();
    }
}

bool IdleReturn::returnToKiosk()
{
    bool closed = false;
    // Innermost first: a dialog opened from another screen goes before that screen.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    // Each round closes at most one window, and there are one more rounds than top-level windows,
    // so the loop ends even if a window stays open; for example, 3 windows give at most 4 rounds.
    for (qsizetype round = 0; round <= windows; ++round) {
        QWidget* open = nullptr;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_kiosk)
            open = modal;
        if (!open)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != m_kiosk && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
                    open = w;
                    break;
                }
        if (!open)
            break;
        closed = true;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->done(QDialog::Rejected); // no "save changes?" question: nobody is there
        else
            open->close();
    }
    return closed;
}

bool IdleReturn::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (m_idleMs > 0)
            m_timer->start();
        break;
    default:
        break;
    }
    // The base filter does not consume the event, so input still reaches its target.
    return QObject::eventFilter(watched, e);
}
