/*
 * Shows a modal date picker built on a calendar widget, with buttons that step a year back or
 * forward and a confirm button. prepare() must run before each showing. It restores the remembered
 * size, clears the confirmed flag and selects the start date. confirm() is the only place that
 * sets m_picked, copies it into the application state and marks the dialog confirmed. done() saves
 * the geometry on every way out. execForText() passes the caller's text and format through the
 * picker fields of the application state for the length of one call.
 */
#include "workshop/ui/TDialog_Date.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "Fun/TextToInt.h"
#include "Fun/ui/FormGeometry.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "workshop/Pickers.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDialog_Date::TDialog_Date(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    // prepare() builds its settings keys from objectName(), so the name has to be set before the
    // first prepare().
    setObjectName(FormGeometry::DialogDate.form.toString());
    setWindowTitle(u"日期選擇"_s);
    setModal(true);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(u"MonthCalendar1"_s);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    // Weekday and month names as the operators read them, weeks from Sunday.
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);

    m_yearBack = new QPushButton(u"年"_s, this);
    m_yearBack->setObjectName(u"yearBack"_s);
    m_yearBack->setToolTip(u"前一年"_s);
    // With auto-default off, giving the year buttons focus does not make Enter press them, so
    // Enter still reaches the default confirm button.
    m_yearBack->setAutoDefault(false);
    m_yearForward = new QPushButton(u"▶"_s, this);
    m_yearForward->setObjectName(u"yearForward"_s);
    m_yearForward->setToolTip(u"後一年"_s);
    m_yearForward->setAutoDefault(false);
    m_confirm = new QPushButton(u"確認"_s, this);
    m_confirm->setObjectName(u"confirm"_s);
    m_confirm->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_yearBack);
    buttons->addWidget(m_yearForward);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);

    // The step is a fixed 365 days rather than a calendar year, so a span that includes 29
    // February lands one day off the same day of the month.
    connect(m_yearBack, &QPushButton::clicked, this, [this] { moveDays(-365); });
    connect(m_yearForward, &QPushButton::clicked, this, [this] { moveDays(365); });
    connect(m_confirm, &QPushButton::clicked, this, &TDialog_Date::confirm);
    // Double-click on a day (and Enter) confirms.
    connect(m_calendar, &QCalendarWidget::activated, this, &TDialog_Date::confirm);

    // The arrow keys move by days and weeks whichever part of the calendar has the focus.
    m_calendar->installEventFilter(this);
    // The calendar handles keys in its inner table view, so both objects are filtered; if no view
    // is found, only the calendar itself remaps the arrows.
    if (auto* view = m_calendar->findChild<QTableView*>())
        view->installEventFilter(this);
}

void TDialog_Date::prepare(const QDate& start)
{
    // Only the size is remembered; the callers place the dialog.
    const QString section = Keys::FormSize.toString();
    const QString name = objectName();
    // The height key ends in "_height" and the width key in "_Width", exactly as written; a
    // missing setting falls back to the FormGeometry default size.
    const int h = TextToInt(m_ctx.settings.ReadSetting(section, name + u"_height"_s, QString(),
                                                       QString::number(FormGeometry::DialogDate.height)));
    const int w = TextToInt(m_ctx.settings.ReadSetting(section, name + u"_Width"_s, QString(),
                                                       QString::number(FormGeometry::DialogDate.width)));
    // A stored size smaller than 200 × 150, or text that reads as 0, is raised to that floor.
    resize(qMax(w, 200), qMax(h, 150));

    // Reset here so a confirmation from an earlier showing of the reused dialog does not count
    // again.
    m_confirmed = false;
    // An invalid start, such as a default QDate, opens on today's date from the context clock.
    m_calendar->setSelectedDate(start.isValid() ? start : m_ctx.clock.today());
    m_calendar->setFocus();
}

bool TDialog_Date::execFor(const QDate& start)
{
    prepare(start);
    // The result code of exec() is ignored; only confirm() sets m_confirmed, so closing the window
    // or pressing Escape returns false.
    exec();
    return m_confirmed;
}

bool TDialog_Date::execForText(QString& text, const QString& formatName)
{
    // The text and its format travel through the process-wide picker values; the format is
    // the caller's for this call only.
    AppState& s = m_ctx.state;
    // The caller's format holds for this call only, so the one already in the state is put back
    // before returning.
    const QString previousFormat = s.PickerDateFormat;
    s.PickedDateText = text;
    s.PickerDateFormat = formatName;
    const bool confirmedDate = execFor(PickerStartDate(s.PickedDateText, s.PickerDateFormat, m_ctx.clock));
    if (confirmedDate)
        s.PickedDateText = FormatDateText(s.PickerDateFormat, m_picked);
    text = s.PickedDateText;
    s.PickerDateFormat = previousFormat;
    return confirmedDate;
}

void TDialog_Date::openFor(const QDate& start)
{
    prepare(start);
    show();
}

void TDialog_Date::placeBeside(const QWidget* anchor)
{
    // A null anchor leaves the dialog where it is; otherwise the anchor's bottom-left corner is
    // mapped to screen coordinates.
    if (anchor)
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void TDialog_Date::moveDays(int days)
{
    m_calendar->setSelectedDate(m_calendar->selectedDate().addDays(days));
}

void TDialog_Date::confirm()
{
    m_picked = m_calendar->selectedDate();
    // Callers that read the application state rather than pickedDate() find the date here.
    m_ctx.state.pickedDate = m_picked;
    m_confirmed = true;
    // accept() ends exec() and passes through done(), which saves the geometry.
    accept();
}

void TDialog_Date::done(int result)
{
    // accept, reject and closing the window all go through done(), so the size is saved however
    // the dialog ends.
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}

bool TDialog_Date::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad arrows carry KeypadModifier, so they are remapped too; arrows with Shift, Ctrl or
        // Alt keep the calendar's own handling.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
                moveDays(-1);
                return true;
            case Qt::Key_Right:
                moveDays(1);
                return true;
            case Qt::Key_Up:
                moveDays(-7);
                return true;
            case Qt::Key_Down:
                moveDays(7);
                return true;
            default:
                break;
            }
        }
    }
    // Every other event, and any arrow held with a modifier, goes on unchanged.
    return QDialog::eventFilter(watched, event);
}
