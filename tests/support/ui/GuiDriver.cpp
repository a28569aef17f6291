/*
 * Answers the help screen and the date picker through WhenModal once they run modally, and sends a
 * synthetic context-menu event for right clicks.
 */
#include "tests/support/ui/GuiDriver.h"

#include "admin/ui/TFm_Help.h"
#include "workshop/ui/TDialog_Date.h"

#include <QCalendarWidget>
#include <QPushButton>

void CloseHelpWhenShown()
{
    WhenModal<TFm_Help>([](TFm_Help* help) { help->reject(); });
}

void AnswerDatePicker(const QDate& date)
{
    WhenModal<TDialog_Date>([date](TDialog_Date* picker) {
        // The date is selected first so that the confirm click reads it as the chosen date.
        picker->calendar()->setSelectedDate(date);
        picker->confirmButton()->click();
    });
}

void RightClick(QWidget* w)
{
    const QPoint at = w->rect().center();
    // The request carries the widget's centre both in local and in global coordinates, as one made
    // by the mouse would.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
}
