#pragma once
// What the workshop, course, roster and sign browser screens may ask of the shared screens:
// the help screen and the date picker. The screens get these as hooks, wired where they are
// built, instead of holding the object that builds them.

#include <QString>
#include <functional>

class QWidget;

struct SharedScreenHooks {
    // The help screen on help item `item`, page `page`.
    std::function<void(const QString& item, const QString& page)> openHelp;
    // The date picker beside `near` on `text`, read and written in `formatName` (empty:
    // "YYYY/MM/DD"); true with `text` changed when a date was chosen.
    std::function<bool(QWidget* near, QString& text, const QString& formatName)> pickDate;
};
