// The server dialog (164): a real device's group, name, address, MAC, port,
// account, relay use and memo. Apply checks the fields in order, puts them
// into the server record and saves through the main window; a refused save
// leaves the dialog open with what was typed. Esc is swallowed, Enter only
// makes a new line in the memo.
#pragma once

#include <QDialog>

class CInfoServer;
class IManagerHost;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CServerEditDlg : public QDialog {
    Q_OBJECT
public:
    // A new server.
    explicit CServerEditDlg(IManagerHost* owner, QWidget* parent = nullptr);
    // An existing one.
    CServerEditDlg(IManagerHost* owner, CInfoServer* server, QWidget* parent = nullptr);

    int exec() override;
    void OnApply();
    // The address-type layout, also the radio buttons' handler.
    void SetAddressType(int type);

    CInfoServer* Server() const { return m_pServer; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void InitDialog();

    IManagerHost* m_pOwner;
    CInfoServer* m_pServer;
    bool m_bNew;
    bool m_bInitialised = false;

    QComboBox* m_pGroup = nullptr;
    QLineEdit* m_pIP = nullptr;
    QLineEdit* m_pLoginId = nullptr;
    QLineEdit* m_pLoginPw = nullptr;
    QLineEdit* m_pMac = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pPort = nullptr;
    QCheckBox* m_pRelay = nullptr;
    QPlainTextEdit* m_pMemo = nullptr;
    QRadioButton* m_pFixed = nullptr;
    QRadioButton* m_pDynamic = nullptr;
    QButtonGroup* m_pTypes = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pClose = nullptr;
};
