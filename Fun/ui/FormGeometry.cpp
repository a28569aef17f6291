#include "Fun/ui/FormGeometry.h"

#include "Fun/Settings.h"
#include "Fun/TextToInt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

void SaveFormGeometry(Settings& settings, const QWidget* form)
{
    const QString name = form->objectName();
    const QString section = Keys::FormSize.toString();
    // The position is the frame's, title bar included, as it is restored.
    const QRect g = form->geometry();
    settings.WriteSetting(section, name + u"_top"_s, QString::number(form->pos().y()));
    settings.WriteSetting(section, name + u"_left"_s, QString::number(form->pos().x()));
    settings.WriteSetting(section, name + u"_width"_s, QString::number(g.width()));
    settings.WriteSetting(section, name + u"_height"_s, QString::number(g.height()));
}

void RestoreFormGeometry(const Settings& settings, QWidget* form, int top, int left, int width, int height)
{
    const QString name = form->objectName();
    const QString section = Keys::FormSize.toString();
    auto read = [&](const QString& suffix, int def) {
        return TextToInt(settings.ReadSetting(section, name + suffix, QString(), QString::number(def)));
    };
    const int t = read(u"_top"_s, top);
    const int l = read(u"_left"_s, left);
    const int h = read(u"_height"_s, height);
    const int w = read(u"_Width"_s, width);
    const QRect wanted(l, t, qMax(w, 100), qMax(h, 80));
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    for (const QScreen* s : QGuiApplication::screens())
        if (!screen && s->availableGeometry().intersects(wanted))
            screen = s;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The frame goes where the position says, so a window at top 0 keeps its title bar on the
    // screen.
    form->resize(wanted.size());
    form->move(wanted.topLeft());
    if (screen)
        FitFormToArea(form, screen->availableGeometry());
}

void FitFormToArea(QWidget* form, const QRect& available)
{
    // The frame is known once the window manager has framed the window; before that it is none.
    QMargins frame;
    if (form->isVisible()) {
        const QRect inner = form->geometry();
        const QRect outer = form->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QSize room = available.marginsRemoved(frame).size();
    // A layout not yet shown has not set the window's minimum size: ask it.
    const QSize size = form->size().boundedTo(room).expandedTo(form->minimumSize()).expandedTo(
        form->minimumSizeHint());
    form->resize(size);
    const QSize outer = size.grownBy(frame);
    const int x = qMax(available.left(), qMin(form->pos().x(), available.left() + available.width() - outer.width()));
    const int y = qMax(available.top(), qMin(form->pos().y(), available.top() + available.height() - outer.height()));
    form->move(x, y);
}

void RestoreFormGeometry(const Settings& settings, QWidget* form, const FormGeometryDefault& d)
{
    RestoreFormGeometry(settings, form, d.top, d.left, d.width, d.height);
}
