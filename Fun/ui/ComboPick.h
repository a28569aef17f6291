#pragma once
// A choice in a drop-down counts only when the user picks an item. An editable QComboBox also
// emits `activated` when focus leaves it and its text matches an item; that is no choice, and
// reacting to it changed records (and raised "資料尚未儲存") without the user doing anything.

#include <QObject>
#include <functional>

class QComboBox;

class ComboPick final : public QObject
{
    Q_OBJECT
public:
    // Calls `picked` for every `activated` of `box` except those caused by focus leaving it.
    static void onPicked(QComboBox* box, QObject* context, const std::function<void()>& picked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ComboPick(QComboBox* box);
    bool m_leaving = false;
};
