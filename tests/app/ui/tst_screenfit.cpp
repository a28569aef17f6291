#include "Fun/ui/FormGeometry.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TPasswordDlg.h"
#include "admin/ui/TFm_Help.h"
#include "admin/ui/TfmDBPath.h"
#include "admin/ui/TfmUpdate.h"
#include "app/ui/ChineseUi.h"
#include "app/ui/Screens.h"
#include "kiosk/ui/TFmTolvin.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"
#include "reports/ui/TFmReport.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tfm_Course.h"
#include "workshop/ui/Tdialog_course.h"
#include "workshop/ui/Tdialog_dateProce.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Opens one screen as its caller does (activation included) and returns it shown.
using OpenScreen = std::function<QWidget*(Screens&, const QString& workshopKey, std::unique_ptr<QWidget>& owned)>;

template<typename T>
QWidget* shown(T* w)
{
    w->show();
    return w;
}

// A screen created when it is opened (report, administration...), activated as its opener does.
template<typename T>
OpenScreen created()
{
    return [](Screens& s, const QString&, std::unique_ptr<QWidget>& owned) {
        auto* w = new T(s.ctx);
        owned.reset(w);
        if constexpr (requires { w->FormActivate(); })
            w->FormActivate();
        return shown(w);
    };
}

// A long-lived screen opened for the workshop.
template<typename T>
OpenScreen forWorkshop(std::unique_ptr<T> Screens::*screen)
{
    return [screen](Screens& s, const QString& key, std::unique_ptr<QWidget>&) {
        (s.*screen)->FormActivate(key);
        return shown((s.*screen).get());
    };
}

} // namespace

Q_DECLARE_METATYPE(OpenScreen)

// Every screen reachable from the kiosk fits a 1024x768 screen: the window, frame included,
// lies inside it and no control is cut, however large the window was kept on another screen.
class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void fitsSmallScreen_data() { screens(); }
    void speaksChinese_data() { screens(); }

    void fitsSmallScreen()
    {
        QFETCH(OpenScreen, open);
        Opened s(open);
        QWidget* w = s.widget;
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // Kept at full size on a larger screen, then opened on a 1024x768 one.
        const QRect area(0, 0, 1024, 768);
        w->setGeometry(10, 99, 1920, 1080);
        FitFormToArea(w, area);
        QApplication::processEvents();
        QVERIFY2(area.contains(w->frameGeometry()),
                 qPrintable(u"window %1x%2"_s.arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));

        int checked = 0;
        const auto controls = w->findChildren<QWidget*>();
        for (QWidget* c : controls) {
            if (!c->isVisible() || !(qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                                     qobject_cast<QComboBox*>(c)))
                continue;
            // Parts of a composite control (a combo box's edit, a grid's corner button) are drawn
            // within it; what a scroll area holds is reached by scrolling.
            bool part = false;
            for (QWidget* p = c->parentWidget(); p && p != w; p = p->parentWidget())
                part = part || p->inherits("QComboBox") || p->inherits("QAbstractScrollArea");
            if (part)
                continue;
            ++checked;
            const QString name = QString::fromLatin1(c->metaObject()->className()) + u" "_s + c->objectName() + u" "_s +
                                 c->property("text").toString() + u" in "_s +
                                 QString::fromLatin1(c->parentWidget()->metaObject()->className());
            const QRect inWindow(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(w->rect().contains(inWindow), qPrintable(name + u" is outside the window"_s));
            QVERIFY2(c->visibleRegion().boundingRect().size() == c->size(), qPrintable(name + u" is cut"_s));
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(u'&')) < b->width(),
                         qPrintable(name + u" is squeezed"_s));
        }
        QVERIFY(checked > 0);
    }

    // Captions, titles and tabs are Chinese: no English word on a screen of the desk.
    void speaksChinese()
    {
        QFETCH(OpenScreen, open);
        QFETCH(QStringList, kept);
        // As the program runs: with Qt's Chinese translations.
        ChineseUi chinese(*qApp);
        Opened s(open);
        QWidget* w = s.widget;
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRegularExpression word(u"[A-Za-z]{2,}"_s);
        const QRegularExpression fileName(u"\\w+\\.(mdb|ini|wav|jpg)"_s); // file names stay as they are
        QStringList texts{w->windowTitle()};
        const auto children = w->findChildren<QWidget*>();
        for (QWidget* c : children) {
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                texts << b->text() << b->toolTip();
            else if (auto* l = qobject_cast<QLabel*>(c))
                texts << l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(c))
                texts << g->title();
            else if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i)
                    texts << t->tabText(i);
        }
        int checked = 0;
        QStringList english;
        for (const QString& text : std::as_const(texts)) {
            if (text.isEmpty() || kept.contains(text))
                continue;
            ++checked;
            if (word.match(QString(text).remove(fileName)).hasMatch())
                english << text;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u" | "_s)));
        QVERIFY(checked > 0);
    }

private:
    // The screen opened on a fresh database with one workshop; closed at the end.
    struct Opened {
        TestEnv env;
        std::unique_ptr<Screens> screens;
        std::unique_ptr<QWidget> owned;
        QWidget* widget = nullptr;
        explicit Opened(const OpenScreen& open)
        {
            const QString key = AddWorkshop(*env.dm, {});
            env.state.currentWorkshopKey = key;
            screens = std::make_unique<Screens>(*env.ctx);
            widget = open(*screens, key, owned);
        }
        ~Opened() { widget->close(); }
    };

    static void screens()
    {
        QTest::addColumn<OpenScreen>("open");
        // Texts that stay as they are: names the operator knows from elsewhere.
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("kiosk") << OpenScreen([](Screens& s, const QString&, auto&) { return shown(s.fmTolvin.get()); })
                               << QStringList{};
        QTest::newRow("workshops") << OpenScreen([](Screens& s, const QString&, auto&) {
            s.fmSetup->FormActivate();
            return shown(s.fmSetup.get());
        }) << QStringList{};
        QTest::newRow("course periods") << forWorkshop(&Screens::fmCourse) << QStringList{};
        QTest::newRow("roster") << forWorkshop(&Screens::fmInitiative) << QStringList{};
        QTest::newRow("sign browser") << forWorkshop(&Screens::fmPSIO_Booking) << QStringList{};
        QTest::newRow("help") << OpenScreen([](Screens& s, const QString&, auto&) {
            s.help->FormActivate(u"報名資料"_s, u"多筆瀏覽"_s);
            return shown(s.help.get());
        }) << QStringList{};
        QTest::newRow("reports") << created<TFmReport>() << QStringList{};
        QTest::newRow("administration") << created<TFmSysManager>() << QStringList{};
        QTest::newRow("settings") << created<TfmDBPath>() << QStringList{u"COM PORT模組"_s};
        QTest::newRow("password") << created<TPasswordDlg>() << QStringList{};
        QTest::newRow("course picker") << OpenScreen([](Screens& s, const QString&, auto&) {
            return shown(s.dialogCourse.get());
        }) << QStringList{};
        QTest::newRow("period picker") << OpenScreen([](Screens& s, const QString&, auto&) {
            return shown(s.dialogDateProce.get());
        }) << QStringList{};
        QTest::newRow("update") << created<TfmUpdate>() << QStringList{};
    }
};

TOLVIN_TEST(TestScreenFit)
#include "tst_screenfit.moc"
