#pragma once
// The real prompter: modal message boxes centred on the screen, buttons with our own captions.

#include "Fun/Prompter.h"

class QWidget;

class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void message(const QString& text, Kind kind) override;
    void titledMessage(const QString& title, const QString& text, Kind kind) override;
    int ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex) override;

private:
    QWidget* m_parent;
};
