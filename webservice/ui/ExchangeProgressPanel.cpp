#include "webservice/ui/ExchangeProgressPanel.h"

#include "webservice/AgencyClient.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    setVisible(false);
}

void ExchangeProgressPanel::showStep(const QString& caption)
{
    if (QWidget* screen = parentWidget()) {
        resize(qMin(screen->width() - 40, 480), 110);
        move((screen->width() - width()) / 2, (screen->height() - height()) / 2);
    }
    m_caption->setText(caption);
    show();
    raise();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ExchangeProgressPanel::finish()
{
    m_bar->setVisible(false);
    setVisible(false);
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
        if (sent >= total)
            m_bar->setValue(m_bar->maximum());
    };
}
