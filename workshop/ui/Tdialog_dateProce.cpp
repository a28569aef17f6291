/*
 * Runs the date-range picker. On each show caused by the program, FormActivate reads PeriodFrom,
 * PeriodTo, PeriodDays and PeriodMode from AppState and resets PeriodChosenFrom to "abort". When
 * the two dates differ, it fills both lists with PeriodEntries. PeriodMode sets the layout: "PRT1"
 * hides the end side and "PRT5" locks the start list. okClick stores both texts and passes the
 * start list's items through BuildPeriodChoice into PeriodDateList and PeriodDayHeader. pick()
 * reports false while PeriodChosenFrom is still "abort".
 */
#include "workshop/ui/Tdialog_dateProce.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/ui/QtTexts.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "workshop/PeriodDates.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tdialog_dateProce::Tdialog_dateProce(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"dialog_dateProce"_s);
    setWindowTitle(u"日期選擇"_s);
    setModal(true);

    m_panel = new QWidget(this);
    m_range = new QLabel(m_panel);
    m_fromLabel = new QLabel(u"起："_s, m_panel);
    m_toLabel = new QLabel(u"迄："_s, m_panel);
    m_from = new QComboBox(m_panel);
    m_from->setObjectName(u"fromList"_s);
    m_from->setEditable(true);
    m_from->setMinimumContentsLength(12);
    m_to = new QComboBox(m_panel);
    m_to->setObjectName(u"toList"_s);
    m_to->setEditable(true);
    m_to->setMinimumContentsLength(12);
    m_today = new QPushButton(u"今"_s, m_panel);
    // With this off, "今" does not become the default button when it has focus, so Enter always
    // goes to "OK".
    m_today->setAutoDefault(false);
    m_ok = new QPushButton(QtOkText(), this);
    m_ok->setDefault(true);

    m_grid = new QGridLayout(m_panel);
    m_grid->addWidget(m_range, 0, 0, 1, 3);
    m_grid->addWidget(m_fromLabel, 1, 0);
    m_grid->addWidget(m_from, 1, 1);
    m_grid->addWidget(m_toLabel, 2, 0);
    m_grid->addWidget(m_to, 2, 1);
    m_grid->addWidget(m_today, 2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(m_ok, 0, Qt::AlignRight);

    connect(m_today, &QPushButton::clicked, this, &Tdialog_dateProce::todayClick);
    connect(m_ok, &QPushButton::clicked, this, &Tdialog_dateProce::okClick);
}

bool Tdialog_dateProce::pick()
{
    exec();
    return m_ctx.state.PeriodChosenFrom != u"abort"_s;
}

void Tdialog_dateProce::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void Tdialog_dateProce::FormActivate()
{
    AppState& s = m_ctx.state;
    m_from->clear();
    m_to->clear();
    m_from->setEditText(s.PeriodFrom);
    m_to->setEditText(s.PeriodTo);
    m_range->clear();
    s.PeriodChosenFrom = u"abort"_s;
    // The panel stays hidden when PeriodFrom equals PeriodTo. In that case both lists hold no
    // items, and okClick returns the edit texts set just above.
    m_panel->hide();

    QStringList entries;
    if (s.PeriodFrom != s.PeriodTo) {
        m_range->setText(u"日期："_s + s.PeriodFrom + u"～"_s + s.PeriodTo);
        m_panel->show();
        const QDate from = ParseDateTextOrToday(s.PeriodFrom, u"YYYY/MM/DD"_s, &m_ctx.clock).date();
        const QDate to = ParseDateTextOrToday(s.PeriodTo, u"YYYY/MM/DD"_s, &m_ctx.clock).date();
        entries = PeriodEntries(from, to, s.PeriodDays);
        m_from->addItems(entries);
        // The start list opens on the first entry of the period, and the end list opens on the
        // last entry below.
        m_from->setEditText(entries.value(0));
    }

    const bool oneDay = s.PeriodMode == u"PRT1"_s;
    m_fromLabel->setVisible(!oneDay);
    m_toLabel->setVisible(!oneDay);
    m_to->setVisible(!oneDay);
    // "今" moves next to the edit that todayClick fills: row 1, the start, in "PRT1" mode, and row
    // 2, the end, otherwise.
    m_grid->removeWidget(m_today);
    m_grid->addWidget(m_today, oneDay ? 1 : 2, 2);
    m_from->setEnabled(s.PeriodMode != u"PRT5"_s);
    // The end list gets the same entries as the start list. They are empty for a single-date
    // range, and then the end edit keeps PeriodTo.
    m_to->addItems(entries);
    if (!entries.isEmpty())
        m_to->setEditText(entries.last());
    // Resizes the dialog to fit, since the hidden panel or hidden end widgets change its size.
    adjustSize();
}

void Tdialog_dateProce::todayClick()
{
    const QString entry = PeriodEntryText(m_ctx.clock.today());
    if (m_ctx.state.PeriodMode == u"PRT1"_s)
        m_from->setEditText(entry);
    else
        m_to->setEditText(entry);
}

void Tdialog_dateProce::okClick()
{
    AppState& s = m_ctx.state;
    s.PeriodChosenFrom = m_from->currentText();
    s.PeriodChosenTo = m_to->currentText();
    QStringList entries;
    // Collects the whole start list as the period's entries. It is empty when the range was a
    // single date, because nothing was added then.
    for (int i = 0; i < m_from->count(); ++i)
        entries.append(m_from->itemText(i));
    const PeriodChoice choice = BuildPeriodChoice(entries, s.PeriodChosenFrom, s.PeriodChosenTo);
    s.PeriodDateList = choice.dateList;
    s.PeriodDayHeader = choice.dayHeader;
    accept();
}
