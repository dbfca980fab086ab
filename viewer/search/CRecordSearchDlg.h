// The search window's Server page (dialog 390): a tree of servers by group,
// the kind of record, a month picker, a sheet of 42 day buttons, a table of
// 144 ten-minute slot buttons and 16 channel buttons, all CButtonCol. What
// the buttons mean and how they look is CRecordSearchModel's; this page
// shows it and forwards the operator's clicks.
#pragma once

#include "viewer/search/CRecordSearchModel.h"

#include <QDialog>
#include <QString>

#include <array>

class CButtonCol;
class CInfoServer;
class ISearchHost;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CRecordSearchDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 390 };
    // The tree's image list (bitmap 134, 19 x 18 per image).
    static constexpr int kTreeBitmap = 134;

    // mainDlg may be null (nothing to read: an empty tree).
    explicit CRecordSearchDlg(ISearchHost* mainDlg, QWidget* parent = nullptr);
    ~CRecordSearchDlg() override;

    // Makes the page a child of the search window and initialises it with
    // the time `now` (the current time when invalid).
    bool Create(QWidget* searchDlg, const QDateTime& now = {});

    // --- what the search window and the playback read ---
    bool GetStartTime() { return m_model.GetStartTime(); }
    void SetRecordRange(CInfoServer* server, const QDateTime& begin, const QDateTime& end) {
        m_model.SetRecordRange(server, begin, end);
    }
    // With the wait cursor while the device is told.
    void StopDeviceSearch();
    CRecordSearchModel& Model() { return m_model; }
    const CRecordSearchModel& Model() const { return m_model; }

    // Fills the tree again from the main window's lists.
    void FillTree();
    // Selects a server's tree item as a click on it does; false when the
    // tree does not offer it.
    bool ClickServer(const CInfoServer* server);

    ISearchHost* m_pMainDlg;
    QWidget* m_pSearchDlg = nullptr;

protected:
    // Esc and Enter belong to the search window (hide, Play).
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}

private:
    void OnInitDialog();
    void OnTreeClick(QTreeWidgetItem* item);
    void OnKindChanged(int item);
    void OnDateChanged(const QDate& date);
    // Moves the model's members into the controls.
    void UpdateControls();
    CButtonCol* MakeButton(int id, const QRect& r);

    CRecordSearchModel m_model;
    bool m_bUpdating = false;
    QTreeWidget* m_pTree = nullptr;
    QComboBox* m_pKind = nullptr;
    QDateEdit* m_pPicker = nullptr;
    QLabel* m_pFirstTime = nullptr;
    QLabel* m_pLastTime = nullptr;
    QLabel* m_pStartTime = nullptr;
    QPushButton* m_pClear = nullptr;
    QPushButton* m_pAll = nullptr;
    std::array<CButtonCol*, CRecordSearchModel::kDays> m_pDay{};
    std::array<CButtonCol*, CRecordSearchModel::kSlots> m_pSlot{};
    std::array<CButtonCol*, CRecordSearchModel::kChannels> m_pChannel{};
};
