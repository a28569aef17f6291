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
    QRect wanted(l, t, qMax(w, 100), qMax(h, 80));
    bool visible = false;
    for (const QScreen* s : QGuiApplication::screens())
        visible = visible || s->availableGeometry().intersects(wanted);
    if (!visible && QGuiApplication::primaryScreen())
        wanted.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    // The frame goes where the position says, so a window at top 0 keeps its title bar on the
    // screen.
    form->resize(wanted.size());
    form->move(wanted.topLeft());
}

void RestoreFormGeometry(const Settings& settings, QWidget* form, const FormGeometryDefault& d)
{
    RestoreFormGeometry(settings, form, d.top, d.left, d.width, d.height);
}
