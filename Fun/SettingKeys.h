#pragma once
// Every key of "Tolvin.ini" and of the template's sys_ini table, with the default its main
// reader passes. Read them through Settings::read(key) (or read(key, otherDefault) where a
// screen passes a default of its own, named in the comment) instead of spelling texts at each
// use. Key texts are exact, trailing blanks included.
//
// Data folders: the four folder defaults are written in the Windows form ("C:\TolvinDAP...").
// ResolvedDefault() turns them into the platform form: unchanged on Windows, ~/TolvinDAP with
// the same sub-folders elsewhere. Settings::read(key) applies it.

#include <QString>
#include <QStringView>

struct SettingKey {
    QStringView section;
    QStringView key;
    QStringView defaultValue;
};

// A key whose name ends with the first character of "委託代訓編號" (for example
// "每小時須上滿分鐘數X"); built at run time by the functions below.
struct CommissionKey {
    QString section;
    QString key;
    QString defaultValue;
};

// Root of the data folders: "C:\TolvinDAP" on Windows, ~/TolvinDAP elsewhere (native separators).
QString DefaultDataRoot();

// A path text starting with "C:\TolvinDAP" moved under DefaultDataRoot() with native separators;
// any other text unchanged.
QString ResolveDataRootPath(QStringView text);

// The key's default in the platform form (see above).
QString ResolvedDefault(const SettingKey& key);

namespace Keys {

inline constexpr QStringView Base = u"Base";

// --- Folders ---
// Workshop screen, conversion and update read it with an empty default.
inline constexpr SettingKey DataBaseLocationPath{Base, u"DataBaseLocationPath", u"C:\\TolvinDAP"};
// The conversion reads it with an empty default.
inline constexpr SettingKey BackupLocationPath{Base, u"BackupLocationPath", u"C:\\TolvinDAP\\Backup"};
// Folder for lifelong-learning export files.
inline constexpr SettingKey LifelongLearningPath{Base, u"存放終身學習資料路徑", u"C:\\TolvinDAP\\CSV"};
// Root of photos and audit files; most readers pass an empty default.
inline constexpr SettingKey ImageFileLocationPath{Base, u"ImageFileLocationPath",
                                                  u"C:\\TolvinDAP\\查核資料檔案"};
inline constexpr SettingKey UseNetDB{Base, u"useNetDB", u"False"};
// libpq connection text of the networked database (used when "useNetDB" is true); never holds
// the password, which libpq reads from ~/.pgpass or PGPASSFILE.
inline constexpr SettingKey NetDBConnection{Base, u"NetDBConnection", u""};

// --- Unit and PC ---
inline constexpr SettingKey CompanyName{Base, u"Company Name", u""};
inline constexpr SettingKey ComputerNo{Base, u"ComputerNo", u"00"};
// Base64 of the administrator password.
inline constexpr SettingKey SystemPass{Base, u"system pass", u""};
// Commissioned-training number; its first character selects the subject code type and the
// suffix of the commission keys below.
inline constexpr SettingKey CommissionNo{Base, u"委託代訓編號", u"X001"};
inline constexpr SettingKey CourseIdLength{Base, u"課程編號長度", u"11"};
inline constexpr SettingKey CourseIdFormat{Base, u"課程編號格式", u""};
inline constexpr SettingKey OperatingSystem{Base, u"作業系統", u"Win 10"};

// --- Sign windows and class slots ---
// The settings screen shows "60" when the key is missing.
inline constexpr SettingKey SignInLeadMinutes{Base, u"上課前幾分鐘開始簽到", u"0"};
// The settings screen shows "60" when the key is missing.
inline constexpr SettingKey SignOutGraceMinutes{Base, u"下課後幾分鐘內可簽退", u"0"};
inline constexpr SettingKey BreakLimitMinutes{Base, u"課間休息分鐘限制", u"60"};
inline constexpr SettingKey AutoSwitchMinutes{Base, u"課間自動課程班別切換限制", u"15"};
// The class slots as the settings screen edits them. The kiosk and the report screen read
// KioskClassSlotTimes (section "Baae") instead.
inline constexpr SettingKey ClassSlotTimes{Base, u"班別時間設定", u"093012001330173018302100"};
inline constexpr SettingKey RollCallMinutes{Base, u"點名簽到期限(分)", u"30"};

// --- Identification ---
// The settings screen shows "True" when the key is missing.
inline constexpr SettingKey IOKeyboard{Base, u"IOKeyboard", u"False"};
// The settings screen shows "True" when the key is missing.
inline constexpr SettingKey IOScreen{Base, u"IOScreen", u"False"};
// Card-reader switch; the settings screen always saves "False".
inline constexpr SettingKey IORS232{Base, u"IORS232", u"False"};
// Readers that have the database pass the IDNO column's title (CODE_DESC of code type
// "PSPN_DBGRID1", code "IDNO") as default; the settings screen always saves "身分證字號".
inline constexpr SettingKey IdStoreKind{Base, u"簽到退識別儲存種類", u"身分證字號"};
// Settings screen default; the kiosk passes the IDNO column's title.
inline constexpr SettingKey IdInputKind{Base, u"簽到退識別輸入種類", u"身分證字號"};
// Settings screen default; the kiosk passes the IDNO column's title.
inline constexpr SettingKey IdDisplayKind{Base, u"簽到退識別顯示種類", u"姓名"};
inline constexpr SettingKey ManualSuccessSound{Base, u"手動成功音效", u"True"};
inline constexpr SettingKey EmployeeNoLength{Base, u"員工編號長度", u"6"};
inline constexpr SettingKey EmployeeNoHasLetters{Base, u"員工編號含英文字母", u"False"};
// Seconds the kiosk's result panel stays before it returns to the prompt.
inline constexpr SettingKey ResultPanelSeconds{Base, u"結果顯示秒數", u"5"};
// The second line of the kiosk's result panel after a refusal: what the trainee does now.
inline constexpr SettingKey RefusalInstruction{Base, u"刷卡失敗說明", u"請洽櫃台"};
// Minutes without input after which administration screens left open go back to the kiosk
// (while an administration password is set).
inline constexpr SettingKey AdminIdleMinutes{Base, u"管理畫面閒置返回分鐘", u"5"};
// The kiosk speaks each result (name and kind) for trainees who cannot read the screen well.
inline constexpr SettingKey SpokenConfirmation{Base, u"語音確認", u"False"};
// The kiosk starts full screen instead of maximised.
inline constexpr SettingKey KioskFullScreen{Base, u"全螢幕", u"False"};
// Written by the kiosk only; no reader.
inline constexpr SettingKey LastManualInputKind{Base, u"最近手動輸入種類", u""};

// --- Photos ---
// The settings screen always saves "True".
inline constexpr SettingKey PhotoOnSign{Base, u"簽到拍照", u"False"};
// JPEG quality.
inline constexpr SettingKey PhotoQuality{Base, u"影像拍照檔案壓縮比例", u"15"};
inline constexpr SettingKey CameraIndex{Base, u"攝影裝置編號", u"0"};
inline constexpr SettingKey VideoSize{Base, u"影像拍照VideoSize", u""};
// "年月" or "課程編號"; the settings screen shows and always saves "課程編號".
inline constexpr SettingKey PhotoFolderRule{Base, u"影像子目錄分類依據", u"年月"};
inline constexpr QStringView PhotoFolderByMonth = u"年月";
inline constexpr QStringView PhotoFolderByCourse = u"課程編號";

// --- Network ---
// Secure web root "/cco" of the agency service; the host is configured per site.
inline constexpr SettingKey ServiceUrl{Base, u"連線網址", u"https://agency.example/cco"};
// Update web root "/daror" of the agency's update host; the host is configured per site.
inline constexpr SettingKey UpdateUrl{Base, u"版更網址", u"https://update.agency.example/daror"};
// Extra CA certificate file (PEM) trusted beside the system's for the HTTPS requests, so a
// private agency server can be verified; empty trusts the system's certificates only.
inline constexpr SettingKey TrustedCaFile{Base, u"信任憑證檔", u""};
// Seconds an HTTPS request may go without any data before it is given up.
inline constexpr SettingKey NetTimeoutSeconds{Base, u"連線逾時秒數", u"30"};
inline constexpr SettingKey NetSyncModule{Base, u"網路資料自動同步模組", u"False"};
// Time server of the clock check: "host" or "host:port" (port 123 when none is given).
inline constexpr SettingKey NtpServer{Base, u"校時伺服器", u"pool.ntp.org"};

// --- Written at every kiosk activation (trailing blank in each key) ---
inline constexpr SettingKey DbVersion{Base, u"DB Version ", u""};
inline constexpr SettingKey ExeVersion{Base, u"Tolvin.exe Version ", u""};
inline constexpr SettingKey ExeDateTime{Base, u"Tolvin.exe DateTime ", u""};

// --- Other sections ---
// "BASE" is the same section as "Base". The record browser reads it with an empty default.
inline constexpr SettingKey ImeName{u"BASE", u"imeName", u"中文 (繁體) - 注音"};
// The class slots as the kiosk and the report screen read them; nothing on screen writes this
// section, so they normally see the default.
inline constexpr SettingKey KioskClassSlotTimes{u"Baae", u"班別時間設定", u"093012001330173018302130"};
inline constexpr SettingKey SystemExtension{u"系統擴充", u"系統擴充", u"False"};

// Card reader ("感應卡").
inline constexpr QStringView CardReader = u"感應卡";
inline constexpr SettingKey CardComPort{CardReader, u"Com Port", u"COM3"};
inline constexpr SettingKey CardBaudRate{CardReader, u"BoudRate", u"9600"};
inline constexpr SettingKey CardDataLength{CardReader, u"感應卡資料長度", u"10"};
inline constexpr SettingKey CardContentKind{CardReader, u"感應卡內容種類", u"卡片序號"};
inline constexpr SettingKey CardDeviceName{CardReader, u"註冊機碼名稱", u"\\Device\\Serial"};
// Written empty by every save of the settings screen; nothing reads them.
inline constexpr SettingKey CardCheckStart{CardReader, u"檢核起始位置", u""};
inline constexpr SettingKey CardCheckData{CardReader, u"檢核資料", u""};
inline constexpr SettingKey CardDataStart{CardReader, u"資料起始位置", u""};
inline constexpr SettingKey CardDataBits{CardReader, u"資料位元數", u""};
inline constexpr SettingKey CardOutputLength{CardReader, u"轉出資料長度", u""};
inline constexpr SettingKey CardSegmentCount{CardReader, u"感應卡資料分段數", u""};

// Defaults of a new workshop ("課程基本資料"), rewritten after every save of a workshop.
inline constexpr QStringView WorkshopDefaults = u"課程基本資料";
inline constexpr SettingKey WorkshopTrainingTotal{WorkshopDefaults, u"訓練總數", u"3"};
inline constexpr SettingKey WorkshopSwipeKind{WorkshopDefaults, u"刷卡種類", u"1"};
inline constexpr SettingKey WorkshopTime{WorkshopDefaults, u"時間", u"09:00"};
inline constexpr SettingKey WorkshopEndTime{WorkshopDefaults, u"結束時間", u"12:00"};
inline constexpr SettingKey WorkshopPlace{WorkshopDefaults, u"地點", u"會議室"};
inline constexpr SettingKey WorkshopOrganizer{WorkshopDefaults, u"主辦單位", u"人事室"};
inline constexpr SettingKey WorkshopAudience{WorkshopDefaults, u"對象", u"外部"};
inline constexpr SettingKey WorkshopNeedsRegistration{WorkshopDefaults, u"需要報名", u"True"};

// --- Template keys (ReadTemplateSetting on sys_ini) ---
inline constexpr SettingKey TemplateBreakLimitMinutes{Base, u"課間休息分鐘限制", u"30"};

// --- Window geometry ("FormSize") ---
inline constexpr QStringView FormSize = u"FormSize";

} // namespace Keys

// First character of the commissioned-training number ("" when it is empty).
QString CommissionLetter(const QString& commissionNo);

// "Tolvin.ini", section "Base": "每小時須上滿分鐘數<X>", default "45" (approved hours).
CommissionKey MinutesPerHourKey(const QString& commissionNo);
// Template: "遲到早退分鐘認定<X>", default "15" (late / early marks).
CommissionKey TemplateLateEarlyMinutesKey(const QString& commissionNo);
// Template: "每小時須上滿分鐘數<X>", default "45" (shown on the settings screen).
CommissionKey TemplateMinutesPerHourKey(const QString& commissionNo);

// Window geometry: section "FormSize", keys "<form>_top", "_left", "_width", "_height".
struct FormGeometryDefault {
    QStringView form;
    int top;
    int left;
    int width;
    int height;
};

namespace FormGeometry {
inline constexpr QStringView Top = u"_top";
inline constexpr QStringView Left = u"_left";
inline constexpr QStringView Width = u"_width";
inline constexpr QStringView Height = u"_height";

inline constexpr FormGeometryDefault FmTolvin{u"FmTolvin", 0, 0, 980, 710};
inline constexpr FormGeometryDefault FmSysManager{u"FmSysManager", 0, 0, 980, 710};
inline constexpr FormGeometryDefault FmCourse{u"fm_Course", 30, 30, 949, 600};
inline constexpr FormGeometryDefault FmPSIOBooking{u"fmPSIO_Booking", 30, 30, 949, 600};
inline constexpr FormGeometryDefault FmInitiative{u"fmInitiative", 10, 99, 1150, 690};
inline constexpr FormGeometryDefault FmReport{u"FmReport", 0, 0, 600, 630};
inline constexpr FormGeometryDefault FmUpdate{u"fmUpdate", 300, 300, 604, 195};
// The workshop screen reads "FmSetup_Width" (same key as "FmSetup_width").
inline constexpr FormGeometryDefault FmSetup{u"FmSetup", 0, 0, 980, 710};
// The date picker restores only its size; it still writes all four keys.
inline constexpr FormGeometryDefault DialogDate{u"Dialog_Date", 0, 0, 283, 193};
} // namespace FormGeometry

// "<form><part>", e.g. FormSizeKey(u"FmSetup", FormGeometry::Width) = "FmSetup_width".
QString FormSizeKey(QStringView form, QStringView part);
