#pragma once
// Administration screens left open at the door go back to the kiosk after an idle time: no key
// or mouse input for that long closes every window but the kiosk. What was saved stays saved;
// an edit not yet saved is dropped without a question, since nobody is there to answer it.

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

class IdleReturn final : public QObject
{
    Q_OBJECT
public:
    // `kiosk`: the window that stays. `idleMs` <= 0 turns the return off.
    IdleReturn(QWidget* kiosk, int idleMs, QObject* parent = nullptr);

    void setIdleMs(int idleMs);
    // Closes every other window now; true when there was one.
    bool returnToKiosk();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> m_kiosk;
    QTimer* m_timer;
    int m_idleMs = 0;
};
