#pragma once
// The workshop screen's yellow progress panel: the caption names the step of the running
// exchange flow, the bar follows the package upload. While the upload runs its percentage
// stands in place of the workshop-number label.

#include "webservice/ExchangePanel.h"
#include "webservice/HttpClient.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;

class ExchangeProgressPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExchangeProgressPanel)
public:
    // `numberLabel`: the workshop-number label of the screen (may be null).
    ExchangeProgressPanel(QWidget* screen, QLabel* numberLabel);

    ExchangePanel hooks();
    HttpProgress uploadProgress();

    QLabel* captionLabel() const { return m_caption; }
    QProgressBar* bar() const { return m_bar; }

private:
    void showStep(const QString& caption);
    void finish();

    QPointer<QLabel> m_numberLabel;
    QString m_numberText;
    QLabel* m_caption = nullptr;
    QProgressBar* m_bar = nullptr;
};
