// The PTZ panel (dialog 134): moves the selected tile's camera while a
// direction or lens key is held, in pan/tilt or zoom/focus mode at one of six
// speeds, and calls up presets 1-64.
//
// Keys act on the mouse button going down and up, not on clicks. A move that
// is under way is stopped not only on release but also when the panel loses
// the mouse or the activation, or is hidden, so the camera never keeps
// turning on its own.
#pragma once

#include "viewer/ptz/PtzCommand.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <map>

class CSkinButton;
class IPtzPanelOwner;
class QComboBox;
class QLabel;

class CPtzPanelDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 134 };
    static constexpr int kLockTimerId = 177;
    static constexpr int kLockMs = 500;
    static constexpr int kFaceBitmap = 158;

    CPtzPanelDlg(IPtzPanelOwner* owner, QWidget* parent = nullptr);
    ~CPtzPanelDlg() override;

    CSkinButton* Key(int id) const;
    QComboBox* Presets() const { return m_pPresets; }
    PtzMode Mode() const { return m_mode; }

    int m_nPtzSpeed = 3;
    std::uint8_t m_bMoving = 0;
    std::uint8_t m_bPressLock = 0;

    // Release the held key, if any: the stop goes out and the lock starts.
    void ReleaseHeldKey();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void reject() override {}

private:
    void OnInitDialog();
    void SetPanTiltMode();
    void SetZoomFocusMode();
    void OnSpeed(int id);
    void OnPreset(int index);
    void OnClose();
    void Press(int id);
    void Release(int id);
    void LightSpeedKey(int speed, bool lit);
    void OnLockTimer();

    IPtzPanelOwner* m_pOwner;
    QLabel* m_pFace = nullptr;
    QComboBox* m_pPresets = nullptr;
    std::map<int, CSkinButton*> m_keys;
    PtzMode m_mode = PtzMode::PanTilt;
    QTimer m_lockTimer;
};
