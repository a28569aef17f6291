#pragma once
// Helpers that drive modal screens and mouse gestures in GUI tests.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `act` on the first modal widget of type T as soon as it shows (its event loop is then
// running), so a test can answer a screen opened with exec().
template<typename T>
void WhenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            act(w);
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Closes the help screen as soon as it runs modally.
void CloseHelpWhenShown();

// Chooses `date` in the date picker as soon as it runs modally.
void AnswerDatePicker(const QDate& date);

// The context-menu request a right click on a widget makes.
void RightClick(QWidget* w);
