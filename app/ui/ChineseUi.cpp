/*
 * Installs Qt's Traditional Chinese (Taiwan) translations for qtbase and qtmultimedia and, when
 * the CJK font family is installed, makes it the application font. The destructor removes and
 * deletes each installed translator and restores the font saved at construction, so the object's
 * lifetime bounds both changes.
 */
#include "app/ui/ChineseUi.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

const QString ChineseUi::FontFamily = u"Noto Sans CJK TC"_s;

// m_oldFont is read before the setFont below, so the destructor restores the font the application
// had beforehand.
ChineseUi::ChineseUi(QApplication& app) : m_oldFont(QApplication::font())
{
    // Beside the program first (a Windows installation carries its own), then Qt's folder.
    const QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    for (const QString& name : {u"qtbase"_s, u"qtmultimedia"_s}) {
        auto* t = new QTranslator(&app);
        bool loaded = false;
        for (const QString& folder : folders)
            if ((loaded = t->load(taiwan, name, u"_"_s, folder)))
                break;
        // A translator is kept only when it both loaded and installed; any other is deleted at
        // once, so translated() and the destructor see installed ones only.
        if (loaded && QCoreApplication::installTranslator(t)) {
            m_translators.append(t);
        } else {
            delete t;
        }
    }

    m_fontFound = QFontDatabase::families().contains(FontFamily);
    if (m_fontFound) {
        QFont f = m_oldFont;
        f.setFamilies({FontFamily});
        QApplication::setFont(f);
    }
}

ChineseUi::~ChineseUi()
{
    for (QTranslator* t : std::as_const(m_translators)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    if (m_fontFound)
        QApplication::setFont(m_oldFont);
}
