/*
 * Checks that a screen's search inputs are chosen by their search hint. Line edits, combo boxes
 * and check boxes with a hint take part. Widgets with the show-hint flag, and widgets without a
 * hint, are neither collected nor cleared.
 */
#include "Fun/ui/FormFilter.h"
#include "tests/support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// The search boxes of a screen: which take part in its search and how they are cleared.
class TestFormFilter : public QObject
{
    Q_OBJECT
private slots:
    void widgetsTakePartByHint()
    {
        QWidget screen;
        auto* name = new QLineEdit(&screen);
        SetSearchHint(name, u"NAME"_s);
        name->setText(u"林"_s);
        auto* hinted = new QLineEdit(&screen);
        SetSearchHint(hinted, u"ID"_s, true); // show-hint on: does not take part
        hinted->setText(u"A1"_s);
        auto* plain = new QLineEdit(&screen); // no hint
        plain->setText(u"x"_s);
        auto* combo = new QComboBox(&screen);
        combo->addItems({QString(), u"A001:法規"_s});
        combo->setCurrentIndex(1);
        SetSearchHint(combo, u"CNo4"_s);
        auto* check = new QCheckBox(&screen);
        SetSearchHint(check, u"Bookin"_s);

        // Three inputs, in the order the widgets were made: the name, the combo and the check box.
        const auto inputs = CollectSearchInputs(&screen);
        QCOMPARE(inputs.size(), 3);
        QCOMPARE(inputs.at(0).value, u"林"_s);
        // The combo's value is its current text up to the colon.
        QCOMPARE(inputs.at(1).value, u"A001"_s);
        // An unchecked box gives an empty value.
        QCOMPARE(inputs.at(2).value, QString());

        ClearInputs(&screen);
        QVERIFY(name->text().isEmpty());
        QCOMPARE(hinted->text(), u"A1"_s);
        QCOMPARE(plain->text(), u"x"_s);
    }
};

TOLVIN_TEST(TestFormFilter)
#include "tst_formfilter.moc"
