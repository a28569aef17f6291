#include "Fun/ui/ComboPick.h"

#include <QComboBox>
#include <QFocusEvent>

ComboPick::ComboPick(QComboBox* box) : QObject(box)
{
    box->installEventFilter(this);
}

void ComboPick::onPicked(QComboBox* box, QObject* context, const std::function<void()>& picked)
{
    auto* filter = box->findChild<ComboPick*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new ComboPick(box);
    QObject::connect(box, &QComboBox::activated, context, [filter, picked] {
        if (!filter->m_leaving)
            picked();
    });
}

bool ComboPick::eventFilter(QObject* watched, QEvent* event)
{
    // The box hands its focus-out to its line edit, which then "activates" a matching item; the
    // flag covers that, and the next focus-in (every pick starts with one) clears it.
    if (event->type() == QEvent::FocusOut) {
        // Opening the list or switching windows is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_leaving = true;
    }
    else if (event->type() == QEvent::FocusIn)
        m_leaving = false;
    return QObject::eventFilter(watched, event);
}
