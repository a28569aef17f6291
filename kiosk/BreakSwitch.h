#pragma once
// The break switch ("自動"): in a short break between two courses of a day, one swipe signs a
// person out of the course that ended or into the one that follows, whichever is missing; when
// the next course starts the kiosk moves on to it.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class SignStore;
class Prompter;

class BreakSwitch final
{
public:
    // The "自動" box released with the mouse: turns the switch on when `now` ("HH:MM") lies in a
    // break of at most `limit` minutes before one of today's courses of `workshopKey`; otherwise
    // says when it would work.
    void release(const QSqlDatabase& db, Prompter& prompter, const QString& workshopKey, const QDate& today,
                 const QString& now, int limit);

    struct Decision {
        bool refused = false; // both neighbouring signs exist; the message was shown
        QString courseSignKey;
        QString rowKind;
    };
    // The sign a swipe makes while the switch is on: the previous course's leave kind when its
    // arrival is there and its leave missing, else a sign-in to the next course when missing,
    // else the message with both times.
    Decision decide(const SignStore& signs, Prompter& prompter, const QString& courseId, const QString& saveId,
                    const QString& rocToday) const;

    // Timer: whether the next course has begun (`now` "HH:MM" later than its start), which turns
    // the switch off.
    bool nextCourseBegun(const QString& now) const { return checked && now > nextStart; }

    bool checked = false;
    QString prevCode;   // CNo4 + TimeStart of the course that ended
    QString prevLine;   // its line for the today's-course box
    QString nextCode;   // CNo4 + TimeStart of the course that follows
    QString nextLine;   // its line for the today's-course box
    QString nextStart;  // "HH:MM"
    QString prevIn = QStringLiteral("0");
    QString prevOut = QStringLiteral("1");
};
