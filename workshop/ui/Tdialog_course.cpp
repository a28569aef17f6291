/*
 * Runs the course picker for the current workshop. Each show caused by the program refills the
 * list from CourseEntries and resets PickedCourseDate to "abort". "OK" parses the chosen entry
 * with ParseCourseEntry and writes its code, sign key and date into AppState before accepting.
 * pick() then reads PickedCourseDate, so a dialog closed any other way reports no choice.
 */
#include "workshop/ui/Tdialog_course.h"

#include "Fun/ui/QtTexts.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "workshop/Pickers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tdialog_course::Tdialog_course(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"dialog_course"_s);
    setWindowTitle(u"課程選擇"_s);
    setModal(true);

    m_range = new QLabel(this);
    m_list = new QComboBox(this);
    m_list->setObjectName(u"courseList"_s);
    m_list->setPlaceholderText(u"至少選1個課程"_s);
    m_list->setMinimumContentsLength(40);
    m_list->setMaxVisibleItems(20);
    m_ok = new QPushButton(QtOkText(), this);
    m_ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_range);
    layout->addLayout(row);

    connect(m_ok, &QPushButton::clicked, this, &Tdialog_course::okClick);
}

bool Tdialog_course::pick()
{
    exec();
    return m_ctx.state.PickedCourseDate != u"abort"_s;
}

void Tdialog_course::showEvent(QShowEvent* event)
{
    // Only shows caused by the program, such as exec() in pick(), refill the list. Shows from the
    // window system keep the operator's current choice.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void Tdialog_course::FormActivate()
{
    m_list->clear();
    m_list->addItems(CourseEntries(m_ctx.dm, m_ctx.state.currentWorkshopKey));
    // Nothing is preselected, so the placeholder shows and okClick does nothing until the operator
    // picks an entry.
    m_list->setCurrentIndex(-1);
    // This reset comes before any choice, so closing without "OK" leaves "abort" and pick()
    // returns false.
    m_ctx.state.PickedCourseDate = u"abort"_s;
    m_range->setText(u"日期："_s + m_ctx.state.ReportFirstDay + u"～"_s + m_ctx.state.ReportLastDay);
}

void Tdialog_course::okClick()
{
    // Without a chosen course there is nothing to return; the prompt of the list says so.
    if (m_list->currentIndex() < 0)
        return;
    const CourseEntryChoice choice =
        ParseCourseEntry(m_list->currentText(), m_ctx.state.currentWorkshopKey, m_ctx.clock);
    m_ctx.state.PickedCourseCode = choice.code;
    m_ctx.state.PickedCourseSignKey = choice.signKey;
    m_ctx.state.PickedCourseDate = choice.dateText;
    accept();
}
