#pragma once
// The kiosk's result panel: read from two metres for a few seconds after a swipe. An icon as
// well as a colour (colour-blind trainees), the name and the key word largest, a second line
// with the details or what to do now; the name chooser of a shared tail lives here too, so it
// ends with the panel and never takes the keyboard. Texts fit by shrinking and wrapping, never
// by cutting.

#include "kiosk/Identification.h"
#include "kiosk/SignResult.h"

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;

class KioskResultPanel final : public QFrame
{
    Q_OBJECT
public:
    explicit KioskResultPanel(QWidget* parent);

    void showResult(const SignResult& result, const QList<Identification::Choice>& choices);
    // A name of the chooser was tapped (index from 0).
    std::function<void(int)> onChoose;

    // The icon's glyph for a tone: "✓" green, "!" amber, "✗" red, "?" the chooser.
    static QString glyph(SignResult::Tone tone);
    static QColor background(SignResult::Tone tone);
    // Sets the largest pixel size up to `maxPx` (not below `minPx`) at which `label`'s text,
    // wrapped, fits the label.
    static void fitWrapped(QLabel* label, int maxPx, int minPx);
    // `base` at the largest pixel size up to `maxPx` (not below `minPx`) at which `text`, wrapped,
    // fits `room`.
    static QFont fittedFont(const QFont& base, const QSize& room, const QString& text, int maxPx, int minPx);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
    QFrame* m_chooser;
    QList<QPushButton*> m_choiceButtons;
    SignResult m_result;
    int m_choiceCount = 0;
    // What the icon shows now: drawn again only for another tone or size.
    SignResult::Tone m_iconTone = SignResult::Tone::None;
    int m_iconSide = 0;
};
