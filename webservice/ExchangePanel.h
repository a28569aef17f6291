#pragma once
// Hooks of the workshop screen's progress panel that the exchange flows drive: shown with a
// step caption, captioned again for each step, hidden at the end. Any hook may be empty.

#include <QString>
#include <functional>

struct ExchangePanel {
    std::function<void(const QString& caption)> caption; // shows the panel with this step
    std::function<void()> hide;

    void step(const QString& text) const { if (caption) caption(text); }
    void close() const { if (hide) hide(); }
};
