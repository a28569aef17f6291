#pragma once
// "報名資料": the roster of the current workshop with each person's sign-in time, a detail page
// for editing a row, and the sign-in typed in by the operator (double-click on an empty
// sign-in cell).

#include "Fun/ui/SharedScreenHooks.h"
#include "records/Roster.h"

#include <QDialog>
#include <QList>
#include <functional>

struct AppContext;
class RosterModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

class TfmInitiative final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfmInitiative)
public:
    explicit TfmInitiative(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmInitiative() override;

    // Activates the screen for the workshop and shows it modally.
    void openFor(const QString& workshopKey);
    // The activation steps without showing (the modal run and tests call it).
    void FormActivate(const QString& workshopKey);

    // Called after a manual sign-in was stored; the kiosk updates its counter and caption.
    std::function<void()> onSignAdded;
    // The help screen and the date picker.
    SharedScreenHooks shared;

    Roster& roster() { return m_roster; }
    RosterModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QTabWidget* pages() const { return m_pages; }
    QLineEdit* searchEdit(const QString& name) const;
    QWidget* detailEditor(const QString& field) const;
    QLabel* detailLabel(const QString& field) const;
    QLabel* countLabel() const { return m_countLabel; }

    // Toolbar and search buttons by caption.
    QPushButton* button(const QString& caption) const;

    void runQuery();
    void clearConditions();
    // The grid's double-click on a cell.
    void gridDoubleClicked(const QModelIndex& index);
    // A sign-in by hand for the current row (or `row`); nothing when it has one already.
    void manualSignInClicked();
    void manualSignIn(int row);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Browse, Edit, Insert };
    struct DetailField {
        QString field;
        QLabel* label = nullptr;
        QWidget* editor = nullptr;
        bool readOnly = false;
    };

    void buildListPage(QWidget* page);
    void buildDetailPage(QWidget* page);
    void applyTitles();
    void applyDetailLayout();
    void reloadModel(int keepRid);
    int currentRid() const;
    void showCurrentRow();
    void fillJobTypes();
    void setMode(Mode mode);
    QVariantMap detailValues() const;
    void setDetailValue(const DetailField& f, const QString& value);
    void moveTo(int row);

    void insertClicked();
    void editClicked();
    void postClicked();
    void deleteClicked();
    void cancelClicked();
    void deleteAllClicked();
    void helpClicked();
    void titleClicked(int column);

    AppContext& m_ctx;
    Roster m_roster;
    Mode m_mode = Mode::Browse;
    QString m_key;
    int m_detailRid = -1; // row shown on the detail page

    QTabWidget* m_pages = nullptr;
    QWidget* m_searchPanel = nullptr;
    QTableView* m_grid = nullptr;
    RosterModel* m_model = nullptr;
    QLabel* m_countLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_idFragment = nullptr;
    QLineEdit* m_signDate = nullptr;
    QLineEdit* m_indexKey = nullptr;
    QLineEdit* m_hiddenId = nullptr;
    QComboBox* m_jobType = nullptr;
    QList<DetailField> m_detail;
    QList<QPushButton*> m_buttons;
};
