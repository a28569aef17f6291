/*
 * Shows the caption of each step of an exchange flow, the upload's progress and a cancel button
 * while a request waits. The flow drives the panel through hooks(): caption calls showStep and
 * hide calls finish, while uploadProgress() feeds the bar and the number label. The HttpCancel
 * member links the two sides: its cancel button calls cancel(), and its waitingChanged signal
 * calls waiting(). That slot shows the panel by itself when needed and installs an
 * application-wide event filter for as long as the request waits.
 */
#include "webservice/ui/ExchangeProgressPanel.h"

#include "webservice/AgencyClient.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

ExchangeProgressPanel::ExchangeProgressPanel(QWidget* screen, QLabel* numberLabel)
    : QFrame(screen), m_numberLabel(numberLabel)
{
    setObjectName(u"PanelExchange"_s);
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(u"lblExchangeStep"_s);
    QFont big = m_caption->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_caption->setFont(big);
    m_caption->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"ExchangeProgressBar"_s);
    m_bar->setVisible(false);
    m_cancelButton = new QPushButton(u"取消連線"_s, this);
    m_cancelButton->setObjectName(u"btnExchangeCancel"_s);
    m_cancelButton->setVisible(false);
    // A click on the button cancels the request that the canceller is waiting on, and the waiting
    // state drives the button's visibility.
    connect(m_cancelButton, &QPushButton::clicked, &m_cancel, &HttpCancel::cancel);
    connect(&m_cancel, &HttpCancel::waitingChanged, this, &ExchangeProgressPanel::waiting);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancelButton, 0, Qt::AlignCenter);
    setVisible(false);
}

void ExchangeProgressPanel::waiting(bool on)
{
    if (on) {
        // The panel is remembered as shown for the wait only when no flow had it visible, so that
        // ending the wait hides only what the wait itself showed and leaves a flow's caption on
        // screen.
        m_shownForWait = !isVisible();
        if (m_shownForWait)
            showStep(u"連線中..."_s);
        m_cancelButton->setVisible(true);
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    m_cancelButton->setVisible(false);
    if (m_shownForWait)
        setVisible(false);
    m_shownForWait = false;
}

bool ExchangeProgressPanel::eventFilter(QObject* watched, QEvent* event)
{
    // While a request waits, input reaches the cancel button only: the screens must not start a
    // second operation meanwhile. Events for the window itself pass on to reach the button.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        // The cancel button's own events, and those sent to a QWindow through which they are
        // routed to the button, pass. Every other widget's input is swallowed.
        return watched != m_cancelButton && !qobject_cast<QWindow*>(watched);
    default:
        return false;
    }
}

void ExchangeProgressPanel::showStep(const QString& caption)
{
    if (QWidget* screen = parentWidget()) {
        // The panel is centred over the parent and is at most 480 wide. For example, a 400-wide
        // screen gives a 360-wide panel placed at x = 20.
        resize(qMin(screen->width() - 40, 480), 110);
        move((screen->width() - width()) / 2, (screen->height() - height()) / 2);
    }
    m_caption->setText(caption);
    show();
    raise();
    repaint();
    // Paint events are processed so that the caption appears during a flow that blocks, but user
    // input is excluded so that it cannot start anything.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ExchangeProgressPanel::finish()
{
    m_bar->setVisible(false);
    setVisible(false);
    // Puts back the label text saved by the first upload callback, then clears it so that the next
    // upload saves it afresh.
    if (m_numberLabel && !m_numberText.isEmpty())
        m_numberLabel->setText(m_numberText);
    m_numberText.clear();
}

ExchangePanel ExchangeProgressPanel::hooks()
{
    ExchangePanel p;
    p.caption = [this](const QString& caption) { showStep(caption); };
    p.hide = [this] { finish(); };
    return p;
}

HttpProgress ExchangeProgressPanel::uploadProgress()
{
    return [this](qint64 sent, qint64 total) {
        if (total <= 0)
            return;
        // Only the first callback of an upload saves the label's original text, so later calls do
        // not overwrite it with a percentage.
        if (m_numberLabel && m_numberText.isEmpty())
            m_numberText = m_numberLabel->text();
        // QProgressBar counts in int; large bodies are shown in KiB.
        const int scale = total > (qint64(1) << 30) ? 1024 : 1;
        m_bar->setRange(0, int(total / scale));
        m_bar->setValue(int(sent / scale));
        m_bar->setVisible(true);
        if (m_numberLabel) {
            m_numberLabel->setText(AgencyClient::UploadProgressText(sent, total));
            m_numberLabel->repaint();
        }
        m_bar->repaint();
        // Integer division by scale can leave the value short of the maximum, so a finished upload
        // is forced to a full bar.
        if (sent >= total)
            m_bar->setValue(m_bar->maximum());
    };
}
