#pragma once
// The kiosk screen, the program's main window: workshop and kind buttons on the left with the
// current sign in large type and the eight before it; camera, buttons, today's course, clock,
// prompt, entry box and keypad on the right. The rules live in KioskDesk; this screen forwards
// its events there and shows the desk's state. Sizes follow the window, so the screen reads
// from two metres on 1920x1080 and still fits 1366x768.

#include "kiosk/KioskDesk.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <functional>
#include <memory>

struct AppContext;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QtSpeaker;
class KioskListRow;
class KioskResultPanel;

class TFmTolvin final : public QMainWindow
{
    Q_OBJECT
public:
    TFmTolvin(AppContext& ctx, const KioskDevices& devices, QWidget* parent = nullptr);
    ~TFmTolvin() override;

    KioskDesk& desk() { return *m_desk; }
    // The legend of the function keys shown on the kiosk.
    static QString keyLegend();

    // The start sequence; also run after the workshop screen and the administration menu.
    void FormActivate();
    // Kind buttons from the kind availability string, packed from the left.
    void FormRefresh();
    // Recount today's signs and rewrite the kind captions (after a sign made elsewhere).
    void refreshCounts();

    // Other screens, wired by the application. Each runs modally and returns when it closes.
    std::function<void()> onOpenSetup;                      // "講習選定": the workshop screen
    std::function<void()> onOpenRoster;                     // "學員": roster of the served workshop
    std::function<void(bool askPassword)> onOpenSystemManager; // "系統管理"
    std::function<void()> onOpenHelp;                       // "簽到說明": help item "簽到首頁"
    std::function<void()> onShowConversion;                 // database version mismatch
    // The administration password before a sign is deleted from the list, and before
    // "講習選定", "學員", "結束" and closing the window; true when given (or none is set).
    std::function<bool()> onAskPassword;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildWidgets();
    void buildKeypad();
    void layoutForm();
    // Lays out again what changed since the last layout: the whole form, or the list's columns.
    void relayout();
    void layoutListLines();
    QString formShape() const;
    QString listShape() const;
    void layoutKeypad();
    void syncScreen();
    void syncList(const KioskView& v);
    void layoutList(int listWidth, int currentWidth, int photoWidth, double u);
    void afterAction();
    void confirmEntry(bool byEnter);
    void workshopButton();
    // The administration password agrees (or none is set).
    bool adminAllowed();
    void systemButton();
    void tick();
    void showTime();
    void showFrame();
    void syncResult();
    void syncResult(const KioskView& v);
    void syncBadge();
    void answerBadge(bool stopReminding);
    void buildServerBadge();
    void layoutServerBadge(const QRect& place, double u);
    void syncServerBadge(const KioskView& v);
    void syncReadiness(const KioskView& v);
    void showKinds(const KioskView& v);
    void buildShortcuts();
    void openCourseBox();
    void refillCourseBox();

    AppContext& m_ctx;
    std::unique_ptr<KioskDesk> m_desk;
    bool m_shownOnce = false;
    bool m_inActivation = false;
    // The program ends by itself (no camera): no password asked.
    bool m_closeAllowed = false;
    // The state shown, read from the desk after every action.
    KioskView m_view;
    // What the last layout followed, and the list's room it left.
    QString m_formShape;
    QString m_listShape;
    struct ListGeometry {
        int listWidth = 0;
        int photoWidth = 0;
        double u = 12;
    } m_listGeometry;

    QLabel* PanelCompany;
    QLabel* PanelClass;
    QFrame* Panel1;
    QLabel* Panel1Caption;
    std::array<QRadioButton*, 6> m_kindButtons{};
    QRadioButton* RadioButton9;
    QCheckBox* CheckBox1;
    KioskListRow* Label5; // the list's column header
    QFrame* PanelIO;
    std::array<KioskListRow*, KioskDesk::ListLines> m_lineLabels{};
    std::array<QLabel*, KioskDesk::ListLines> m_lineImages{};
    QFrame* Panel2;
    QLabel* m_courseCaption;
    QComboBox* ComboBox1;
    QLabel* m_timeCaption;
    QLabel* LabelDispTime;
    QLabel* m_dateCaption;
    QLabel* LabelDispDate;
    QFrame* PanelVideo;
    QLabel* VideoCap1;
    QComboBox* ComboBox2;
    QLabel* Label10;
    QLineEdit* Edit1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn5;
    QLabel* LabIoOk;
    QPushButton* BitBtn2;
    QPushButton* BitBtn11;
    QPushButton* BitBtn19;
    QPushButton* BitBtn25;
    QPushButton* BitBtnClose;
    QFrame* Panel3;
    QLabel* m_keypadTitle;
    QPushButton* SpeedButton1;
    QList<QPushButton*> m_digitKeys;
    QList<QPushButton*> m_letterKeys;
    QTimer* Timer1;
    // The result of the last swipe in large type across the window; clears itself. The name
    // chooser of a shared tail is part of it.
    KioskResultPanel* PanelResult;
    QTimer* m_resultTimer;
    // The clock reminder: a badge with its two answers, never a dialog and never focused.
    // What a swipe now records, or why it would be refused.
    QLabel* LabelReady;
    // "離線": the networked database cannot be reached and signs are queued on this PC.
    QLabel* LabelOffline;
    QLabel* LabelKeys; // the function keys' legend
    // Spoken results (setting "語音確認"); made at the first result to speak.
    std::unique_ptr<QtSpeaker> m_speaker;
    int m_spokenSerial = 0;
    int m_readyPixels = 12; // the readiness line's largest font size, from the layout
    QFrame* PanelClockBadge;
    // The list's pictures scaled to their labels, by picture and size.
    QHash<QString, QPixmap> m_photoCache;
    // The camera picture shown now, by picture and size.
    QString m_shownFrame;
    QLabel* m_badgeText;
    QPushButton* m_badgeKeep;
    QPushButton* m_badgeStop;
    // The networked database's trouble, for the operator (below the clock badge).
    QFrame* PanelServerBadge;
    QLabel* m_serverBadgeText;
};
