#pragma once
// The workshop screen's yellow progress panel: the caption names the step of the running
// exchange flow, the bar follows the package upload. While the upload runs its percentage
// stands in place of the workshop-number label. While any request waits, the panel offers a
// cancel button, the only control that takes input meanwhile (shown by itself when no flow has
// shown the panel).

#include "webservice/ExchangePanel.h"
#include "webservice/HttpCancel.h"
#include "webservice/HttpClient.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class ExchangeProgressPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExchangeProgressPanel)
public:
    // `numberLabel`: the workshop-number label of the screen (may be null).
    ExchangeProgressPanel(QWidget* screen, QLabel* numberLabel);

    ExchangePanel hooks();
    HttpProgress uploadProgress();
    HttpCancel* canceller() { return &m_cancel; }

    QLabel* captionLabel() const { return m_caption; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(const QString& caption);
    void finish();
    void waiting(bool on);

    HttpCancel m_cancel;
    QPushButton* m_cancelButton = nullptr;
    bool m_shownForWait = false;

    QPointer<QLabel> m_numberLabel;
    QString m_numberText;
    QLabel* m_caption = nullptr;
    QProgressBar* m_bar = nullptr;
};
