/*
 * Checks that a ChineseUi object switches Qt's standard button texts to Chinese and makes names
 * show in its Chinese face while it exists, and that English texts return once it is destroyed.
 * Missing system fonts or translations fail with a message naming the package.
 */
#include "app/ui/ChineseUi.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestChineseUi : public QObject
{
    Q_OBJECT
private slots:
    // Qt's own buttons speak Chinese, and names are set in the Chinese sans face, bold too.
    void qtTextsAndFont()
    {
        QVERIFY2(QFontDatabase::families().contains(ChineseUi::FontFamily), "fonts-noto-cjk is not installed");
        {
            // The inner block destroys the object before the English check below.
            ChineseUi chinese(*qApp);
            QVERIFY2(chinese.translated(), "qt6-translations-l10n is not installed");
            QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                                 QDialogButtonBox::No);
            // Removing the ampersand drops the shortcut marker before the comparison.
            QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(u'&'), u"確定"_s);
            QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"取消"_s);
            // For Yes, any non-English wording passes.
            QVERIFY(!box.button(QDialogButtonBox::Yes)->text().contains(u"Yes"_s));
            QVERIFY(chinese.fontFound());
            QLabel name(u"王志明"_s);
            QFont bold = name.font();
            bold.setBold(true);
            name.setFont(bold);
            // QFontInfo reports the face actually resolved, here for the bold font.
            QCOMPARE(QFontInfo(name.font()).family(), ChineseUi::FontFamily);
        }
        // Undone with the object.
        QDialogButtonBox box(QDialogButtonBox::Ok);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(u'&'), u"OK"_s);
    }
};

TOLVIN_TEST(TestChineseUi)
#include "tst_chineseui.moc"
