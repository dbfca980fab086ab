// The event log window: a modeless list of the log's entries with a running
// display number, made hidden at start and shown by the main window's log
// button. "Clear all" empties the log; OK hides the window.
#pragma once

#include <QDialog>

class CEventLog;
class CLogItem;
class QPushButton;
class QTreeWidget;

class CLogDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 392, IDC_LIST = 1070, IDC_CLEAR_ALL = 1088, IDC_OK = 1 };
    // Texts of the string table used by the window.
    enum {
        kTextOk = 13,
        kTextCaption = 15,
        kTextClearAll = 16,
        kTextNumber = 17,
        kTextTime = 18,
        kTextSource = 19,
        kTextBody = 20
    };

    explicit CLogDlg(QWidget* parent = nullptr);
    ~CLogDlg() override;

    // Builds the window over the main window's log and fills it; stays hidden.
    void Create(QWidget* pMainWnd, CEventLog* pLog);
    // The log button: centre on the screen and show.
    void ShowCentered();

    QTreeWidget* List() const { return m_pList; }
    int DisplayNumber() const { return m_nDisplayNumber; }

private:
    void InitDialog();
    void Fill();
    void AppendRow(const CLogItem& item);
    void OnEntryAdded(const CLogItem& item);
    void OnOldestRemoved();
    void OnCleared();

    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pClearAll = nullptr;
    QPushButton* m_pOk = nullptr;
    QWidget* m_pMainWnd = nullptr;
    CEventLog* m_pLog = nullptr;
    int m_nDisplayNumber = 1;
};
