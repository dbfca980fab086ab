// The camera menu (dialog 395): eight keys that work the on-screen setup
// menu of the selected tile's camera or recorder. It keeps no state of its
// own; the device keeps its menu's.
#pragma once

#include <QDialog>

#include <map>

class CSkinButton;
class IPtzPanelOwner;
class QLabel;

class CCameraMenuDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 395 };
    static constexpr int kFaceBitmap = 499;

    CCameraMenuDlg(IPtzPanelOwner* owner, QWidget* parent = nullptr);
    ~CCameraMenuDlg() override;

    // The menu key's command: opens the device's menu with the panel.
    void OpenDeviceMenu();
    CSkinButton* Key(int id) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}

private:
    void OnKey(int id);

    IPtzPanelOwner* m_pOwner;
    QLabel* m_pFace = nullptr;
    std::map<int, CSkinButton*> m_keys;
};
