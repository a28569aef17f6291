#pragma once
// The prompter of the trainee's path at the kiosk: its messages go to the result panel instead
// of a dialog, so nobody has to click OK before the next swipe and no key of the next person is
// eaten by a box. Questions still go to the operator's prompter.

#include "Fun/Prompter.h"

#include <functional>

class KioskPrompter final : public Prompter
{
public:
    KioskPrompter(Prompter& operatorPrompter, std::function<void(const QString&)> toPanel);

    void message(const QString& text, Kind kind = Kind::Information) override;
    void titledMessage(const QString& title, const QString& text, Kind kind) override;
    int ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex) override;

private:
    Prompter& m_operator;
    std::function<void(const QString&)> m_toPanel;
};
