/*
 * Tests the help texts of a screen: HelpTexts reads and saves a system text (column HelpText,
 * written to both the working database Con1 and the template ConSample) and a custom text
 * (HelpText2, working database only), and TFm_Help shows both through named child widgets. Each
 * test builds a fresh TestEnv, whose ctx is handed to the object under test and whose prompter
 * records every message and supplies scripted answers. The helpers query SYS_Help directly by key,
 * so stored rows are checked independently of how HelpTexts reads them.
 */
#include "Fun/Statements.h"
#include "admin/HelpTexts.h"
#include "admin/ui/TFm_Help.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A key pair with no row in the shipped data; systemSave confirms this by getting empty texts on
// activation, so the first save takes the insert path.
const QString NewId = u"測試說明"_s;
const QString NewScreen = u"單筆明細"_s;

// Counts rows for one key on a given connection; a count of 1 after two saves shows the second
// save updated the row rather than inserting another.
int rowCount(const QSqlDatabase& db, const QString& id, const QString& screen)
{
    return QueryScalarOn(u"select count(*) from SYS_Help where helpID = ? and JobScreen = ?"_s, db, {id, screen}).toInt();
}

// The column name is concatenated into the SQL, so callers pass only literal column names; the key
// values are bound.
QString column(const QSqlDatabase& db, const QString& name, const QString& id, const QString& screen)
{
    return QueryScalarOn(u"select "_s + name + u" from SYS_Help where helpID = ? and JobScreen = ?"_s, db, {id, screen})
        .toString();
}

} // namespace

// Reading and saving the two help texts of a screen.
class TestHelpTexts : public QObject
{
    Q_OBJECT

private slots:
    // The shipped row has no custom text, so customText is empty, while customAvailable is true
    // because the working database has SYS_Help.
    void activationRaisesFlagAndReadsShippedText()
    {
        TestEnv env;
        HelpTexts help(*env.ctx);
        const HelpTexts::Loaded loaded = help.activate(u"系統設定"_s, u"一般設定"_s);
        QVERIFY(env.state.helpEditing);
        QVERIFY(loaded.systemText.startsWith(u"本頁設定本機的系統參數"_s));
        QVERIFY(loaded.customAvailable);
        QCOMPARE(loaded.customText, QString());
    }

    // The quotes row puts single and double quotes, a semicolon and a comment marker into the
    // text; an exact read-back only passes if the text is bound rather than spliced into the
    // statement.
    void systemSave_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain") << u"第一版說明"_s << u"第二版說明"_s;
        QTest::newRow("quotes") << u"O'Neil 的 \"說明\""_s << u"it's ' ; -- still text"_s;
    }

    // A key without a row is inserted into both databases, then updated in both.
    void systemSave()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestEnv env;
        HelpTexts help(*env.ctx);
        const HelpTexts::Loaded empty = help.activate(NewId, NewScreen);
        QCOMPARE(empty.systemText, QString());
        QCOMPARE(empty.customText, QString());

        QVERIFY(help.saveSystemText(NewId, NewScreen, first));
        QCOMPARE(help.systemText(NewId, NewScreen), first);
        // Reads the working database directly, since systemText alone would not show which
        // database holds the value.
        QCOMPARE(column(env.dm->Con1(), u"HelpText"_s, NewId, NewScreen), first);

        QVERIFY(help.saveSystemText(NewId, NewScreen, second));
        for (const QSqlDatabase& db : {env.dm->Con1(), env.dm->ConSample()}) {
            QCOMPARE(rowCount(db, NewId, NewScreen), 1);
            QCOMPARE(column(db, u"HelpText"_s, NewId, NewScreen), second);
        }
        // A successful save shows no prompt at all.
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // Reuses the same two text pairs as systemSave.
    void customSave_data() { systemSave_data(); }

    // The custom text lives in the working database only.
    void customSave()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestEnv env;
        HelpTexts help(*env.ctx);
        QVERIFY(help.saveCustomText(NewId, NewScreen, first));
        QCOMPARE(help.customText(NewId, NewScreen), first);
        QVERIFY(help.saveCustomText(NewId, NewScreen, second));
        QCOMPARE(rowCount(env.dm->Con1(), NewId, NewScreen), 1);
        QCOMPARE(help.activate(NewId, NewScreen).customText, second);
        // A count of 0 shows the custom save never touched the template.
        QCOMPARE(rowCount(env.dm->ConSample(), NewId, NewScreen), 0);

        // An existing row keeps its system text when the custom text is saved.
        QVERIFY(help.saveCustomText(u"系統設定"_s, u"一般設定"_s, u"本站備註"_s));
        QCOMPARE(rowCount(env.dm->Con1(), u"系統設定"_s, u"一般設定"_s), 1);
        QVERIFY(column(env.dm->Con1(), u"HelpText"_s, u"系統設定"_s, u"一般設定"_s).startsWith(u"本頁設定"_s));
    }

    // With SYS_Help dropped through dm->ExecSql, the custom text reports unavailable and its save
    // returns false with no prompt, while the system text still saves and reads back.
    void workingWithoutHelpTable()
    {
        TestEnv env;
        QVERIFY(env.dm->ExecSql(u"drop table SYS_Help"_s));
        HelpTexts help(*env.ctx);
        const HelpTexts::Loaded loaded = help.activate(u"系統設定"_s, u"一般設定"_s);
        QVERIFY(!loaded.customAvailable);
        QCOMPARE(loaded.customText, QString());
        QVERIFY(!help.saveCustomText(NewId, NewScreen, u"x"_s));
        QVERIFY(help.saveSystemText(NewId, NewScreen, u"範本仍會儲存"_s));
        QCOMPARE(help.systemText(NewId, NewScreen), u"範本仍會儲存"_s);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // A failed write on the working database is reported too, and the save does not count.
    void workingFailureReported()
    {
        TestEnv env;
        // The trigger makes writes to SYS_Help on the working database fail; the expected prompt
        // is the failed statement with a leading space and a fixed suffix, not the database's own
        // message.
        QVERIFY(RefusingTrigger(u"refuse"_s, u"SYS_Help"_s).install(env.dm->Con1(), u"disk is full"_s));
        HelpTexts help(*env.ctx);
        QVERIFY(!help.saveSystemText(NewId, NewScreen, u"文字"_s));
        QCOMPARE(env.prompter.texts(),
                 QStringList{u" insert into SYS_Help (helpID,JobScreen,HelpText) Values(?,?,? )執行失敗"_s});
        // The template still took it.
        QCOMPARE(column(env.dm->ConSample(), u"HelpText"_s, NewId, NewScreen), u"文字"_s);
        // Cleared so the next comparison sees only the custom save's prompt.
        env.prompter.clear();
        QVERIFY(!help.saveCustomText(NewId, NewScreen, u"自訂"_s));
        QCOMPARE(env.prompter.texts(),
                 QStringList{u" insert into SYS_Help (helpID,JobScreen,HelpText2) Values(?,?,? )執行失敗"_s});
    }

    // Failures on the template are reported with the statement.
    void templateFailureReported()
    {
        TestEnv env;
        QVERIFY(ExecSqlQuiet(u"drop table SYS_Help"_s, env.dm->ConSample()));
        HelpTexts help(*env.ctx);
        QVERIFY(!help.saveSystemText(NewId, NewScreen, u"文字"_s));
        QCOMPARE(env.prompter.shown().size(), 1);
        QCOMPARE(env.prompter.lastText(), u" insert into SYS_Help (helpID,JobScreen,HelpText) Values(?,?,? )執行失敗"_s);
        QCOMPARE(column(env.dm->Con1(), u"HelpText"_s, NewId, NewScreen), u"文字"_s);
    }

    // In both rows the lower memo starts 50 pixels below the upper memo's height: 440 to 490, and
    // 550 to 600.
    void layout_data()
    {
        QTest::addColumn<bool>("customEmpty");
        QTest::addColumn<int>("upperHeight");
        QTest::addColumn<int>("lowerTop");
        QTest::addColumn<int>("lowerHeight");
        QTest::newRow("with custom text") << false << 440 << 490 << 178;
        QTest::newRow("without custom text") << true << 550 << 600 << 70;
    }

    void layout()
    {
        QFETCH(bool, customEmpty);
        // layoutFor is static and depends only on whether the custom text is empty.
        const HelpTexts::MemoLayout l = HelpTexts::layoutFor(customEmpty);
        QTEST(l.upperHeight, "upperHeight");
        QTEST(l.lowerTop, "lowerTop");
        QTEST(l.lowerHeight, "lowerHeight");
    }
};

// The help screen driven through its widgets.
class TestHelpScreen : public QObject
{
    Q_OBJECT

private:
    // findChild returns null when no child has that object name, so a renamed widget makes these
    // tests dereference null.
    static QPlainTextEdit* memo(TFm_Help& w, const QString& name) { return w.findChild<QPlainTextEdit*>(name); }
    static QPushButton* button(TFm_Help& w, const QString& name) { return w.findChild<QPushButton*>(name); }

private slots:
    void activationShowsBothTexts()
    {
        TestEnv env;
        // Gives the shipped row a custom text before the form opens, so both memos have content
        // and the with-custom layout applies.
        QVERIFY(env.dm->ExecSql(u"update SYS_Help set HelpText2 = ? where helpID = ? and JobScreen = ?"_s,
                                {u"本站說明"_s, u"系統設定"_s, u"一般設定"_s}));
        TFm_Help w(*env.ctx);
        w.FormActivate(u"系統設定"_s, u"一般設定"_s);
        w.show();
        // Activation stores the id in env.state.helpId and the screen in dm->vString.
        QCOMPARE(env.state.helpId, u"系統設定"_s);
        QCOMPARE(env.dm->vString, u"一般設定"_s);
        QVERIFY(memo(w, u"SystemMemo"_s)->toPlainText().startsWith(u"本頁設定"_s));
        QCOMPARE(memo(w, u"CustomMemo"_s)->toPlainText(), u"本站說明"_s);
        // 440 matches the "with custom text" layout row.
        QCOMPARE(memo(w, u"SystemMemo"_s)->height(), 440);
        QVERIFY(button(w, u"SaveSystem"_s)->isVisible());
        QVERIFY(!memo(w, u"SystemMemo"_s)->isReadOnly());
        // Filling the memos on activation does not count as an edit.
        QVERIFY(!w.isModified());
        SaveShot(&w, u"fm_help"_s);

        // Without a custom text the system text gets the room.
        w.FormActivate(u"簽到首頁"_s, u"簽到首頁"_s);
        // Reactivating the same window re-lays it out: 550, 600 and 70 match the "without custom
        // text" layout row, so this key's custom text is empty.
        QCOMPARE(memo(w, u"SystemMemo"_s)->height(), 550);
        QCOMPARE(memo(w, u"CustomMemo"_s)->geometry().top(), 600);
        QCOMPARE(memo(w, u"CustomMemo"_s)->height(), 70);
        SaveShot(&w, u"fm_help_no_custom"_s);
    }

    // Closing after an edit asks; No keeps the screen open with the edit, Yes closes.
    void closeAfterEditAsks()
    {
        TestEnv env;
        TFm_Help w(*env.ctx);
        w.FormActivate(NewId, NewScreen);
        w.show();
        QTest::keyClicks(memo(w, u"CustomMemo"_s), u"unsaved"_s);
        QVERIFY(w.isModified());

        env.prompter.setNextAnswer(1);
        QTest::mouseClick(button(w, u"Leave"_s), Qt::LeftButton);
        QCOMPARE(env.prompter.lastText(), u"資料尚未儲存 是否確定離開 ?"_s);
        QCOMPARE(env.prompter.shown().last().captions, (QStringList{u"Yes"_s, u"No"_s}));
        QVERIFY(w.isVisible());
        QCOMPARE(memo(w, u"CustomMemo"_s)->toPlainText(), u"unsaved"_s);

        // The window's close box asks the same.
        env.prompter.setNextAnswer(1);
        // close() goes through the same question; answering No again keeps the window visible and
        // brings the prompt count to 2.
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(env.prompter.shown().size(), 2);

        // Index 0 is "Yes"; the window closes and no row exists for NewId, so the unsaved edit was
        // discarded, not saved.
        env.prompter.setNextAnswer(0);
        QTest::mouseClick(button(w, u"Leave"_s), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from SYS_Help where helpID = ?"_s, {NewId}).toInt(), 0);
    }

    void savedTextsCloseWithoutQuestion()
    {
        TestEnv env;
        TFm_Help w(*env.ctx);
        w.FormActivate(NewId, NewScreen);
        w.show();
        // The apostrophe checks that text typed through the form is also stored verbatim.
        QTest::keyClicks(memo(w, u"SystemMemo"_s), u"system's"_s);
        QTest::mouseClick(button(w, u"SaveSystem"_s), Qt::LeftButton);
        // Saving the system text clears the modified flag, so only the later custom edit could
        // make Leave ask.
        QVERIFY(!w.isModified());
        QTest::keyClicks(memo(w, u"CustomMemo"_s), u"custom"_s);
        QTest::mouseClick(button(w, u"SaveCustom"_s), Qt::LeftButton);
        // Both texts are saved, so Leave closes with no prompt.
        QTest::mouseClick(button(w, u"Leave"_s), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(env.prompter.shown().isEmpty());

        HelpTexts help(*env.ctx);
        QCOMPARE(help.systemText(NewId, NewScreen), u"system's"_s);
        QCOMPARE(column(env.dm->Con1(), u"HelpText"_s, NewId, NewScreen), u"system's"_s);
        QCOMPARE(help.customText(NewId, NewScreen), u"custom"_s);
    }
};

TOLVIN_TEST(TestHelpTexts)
TOLVIN_TEST(TestHelpScreen)
#include "tst_help.moc"
