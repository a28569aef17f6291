#pragma once
// The help texts of one screen: the system text kept in the template's SYS_Help (so it ships
// with the program) and the site's own text kept in the working database's SYS_Help.
//
// Saving counts the rows of the help key and updates them or inserts one. Statements on the
// working database fail silently; statements on the template report "<statement>執行失敗".
// Texts are bound values, so a quote in a text is saved like any other character.

#include <QString>

struct AppContext;

class HelpTexts final
{
public:
    struct Loaded {
        QString systemText;
        QString customText;
        bool customAvailable = false; // the working database has SYS_Help
    };

    // Heights and positions of the two memos.
    struct MemoLayout {
        int upperHeight;
        int lowerTop;
        int lowerHeight;
    };

    explicit HelpTexts(AppContext& ctx);

    // Activation: raises the help-editing flag and reads both texts of the key.
    Loaded activate(const QString& helpId, const QString& screenName);

    QString systemText(const QString& helpId, const QString& screenName) const;
    bool customAvailable() const;
    QString customText(const QString& helpId, const QString& screenName) const;

    // Into the working database (when it has SYS_Help) and into the template. Returns false when
    // a statement failed (each failure is reported).
    [[nodiscard]] bool saveSystemText(const QString& helpId, const QString& screenName, const QString& text);
    // Into the working database only; false when it has no SYS_Help or the statement failed
    // (reported).
    [[nodiscard]] bool saveCustomText(const QString& helpId, const QString& screenName, const QString& text);

    // The upper memo grows when there is no custom text to show.
    static MemoLayout layoutFor(bool customEmpty);

private:
    AppContext& m_ctx;
};
