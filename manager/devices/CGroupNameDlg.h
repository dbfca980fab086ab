// The group-name dialog (130): a new group's name or a group's new name. OK
// takes the name only when no group has it (a rename to the same name is
// refused too); an empty name is left to the caller. Esc and Enter are
// swallowed.
#pragma once

#include <QDialog>
#include <QString>

class IManagerHost;
class QLineEdit;
class QPushButton;

class CGroupNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGroupNameDlg(IManagerHost* owner, QWidget* parent = nullptr);

    // Set before the dialog shows for a rename; read after OK.
    QString m_strName;

    int exec() override;
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitDialog();

    IManagerHost* m_pOwner;
    QLineEdit* m_pName = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_bInitialised = false;
};
