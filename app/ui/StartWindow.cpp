#include "app/ui/StartWindow.h"

#include "app/AppContext.h"
#include "app/Constants.h"
#include "app/TDM.h"
#include "app/WorkingDatabase.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

StartWindow::StartWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(u"FmTolvin"_s);
    setWindowTitle(Tolvin::EditionText);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    setCentralWidget(m_label);
    resize(980, 710);
}

// m_shownOnce limits the Show trigger to the first show; every WindowActivate still reopens the
// database through FormActivate.
bool StartWindow::event(QEvent* e)
{
    // Without a window manager (kiosk sessions, xvfb) no activation arrives: the first show counts.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !m_shownOnce)) {
        m_shownOnce = true;
        FormActivate();
    }
    return QMainWindow::event(e);
}

void StartWindow::FormActivate()
{
    // This runs on each activation, so the label reflects the latest open attempt.
    const auto result = OpenWorkingDatabase(m_ctx);
    m_label->setText(result.opened ? u"資料庫："_s + m_ctx.dm.workingPath() : result.error);
}
