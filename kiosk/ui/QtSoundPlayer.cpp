#include "kiosk/ui/QtSoundPlayer.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

using namespace Qt::StringLiterals;

QtSoundPlayer::QtSoundPlayer(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    for (const QString& file : KioskSounds())
        effect(file);
}

QtSoundPlayer::~QtSoundPlayer() = default;

QStringList QtSoundPlayer::KioskSounds()
{
    return {u"TolvinOK.wav"_s, u"TolvinDup.wav"_s, u"TolvinError.wav"_s};
}

QSoundEffect* QtSoundPlayer::effect(const QString& file)
{
    if (QSoundEffect* known = m_effects.value(file))
        return known;
    auto* e = new QSoundEffect(this);
    e->setSource(QUrl::fromLocalFile(QDir(m_folder).filePath(file)));
    m_effects.insert(file, e);
    return e;
}

void QtSoundPlayer::play(const QString& file)
{
    // One sound at a time, as the single player of the kiosk: a new sign cuts the last one off.
    for (QSoundEffect* e : std::as_const(m_effects))
        e->stop();
    QSoundEffect* e = effect(file);
    if (e->status() == QSoundEffect::Loading) {
        // Still loading (first use of an unusual file): play once it is ready.
        connect(e, &QSoundEffect::statusChanged, e, [e] {
            if (e->status() == QSoundEffect::Ready)
                e->play();
        }, Qt::SingleShotConnection);
        return;
    }
    e->play();
}
