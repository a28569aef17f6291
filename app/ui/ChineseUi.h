#pragma once
// Qt's own texts in Chinese (OK/Cancel, Yes/No of message boxes and of the program's own dialogs)
// and an explicit Chinese interface font, so bold names never fall back to a calligraphic face.
// Undone when the object goes.

#include <QFont>
#include <QList>
#include <QString>
#include <memory>

class QApplication;
class QTranslator;

class ChineseUi final
{
public:
    static const QString FontFamily; // "Noto Sans CJK TC"

    explicit ChineseUi(QApplication& app);
    ~ChineseUi();
    ChineseUi(const ChineseUi&) = delete;
    ChineseUi& operator=(const ChineseUi&) = delete;

    // Qt's zh_TW translations were found and installed.
    bool translated() const { return !m_translators.isEmpty(); }
    // The interface font is the Chinese one (it is installed on this PC).
    bool fontFound() const { return m_fontFound; }

private:
    QList<QTranslator*> m_translators;
    QFont m_oldFont;
    bool m_fontFound = false;
};
