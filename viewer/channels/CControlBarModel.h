// The control bar's behaviour without widgets: which of its controls are
// shown and enabled, which bitmaps each button shows and where the
// width-bound ones sit, the event blinking, the speed and the play mode,
// and the session calls its buttons make. CControlBarDlg mirrors it on
// screen; tests read it directly and tick its blink timer by hand.
#pragma once

#include "viewer/channels/ControlBarGeometry.h"

#include <cstdint>
#include <functional>
#include <map>

class IControlBarOwner;
namespace platform {
class TickTimer;
}

class CControlBarModel {
public:
    static constexpr int kBlinkTimerId = 1379;
    static constexpr unsigned kBlinkMs = 500;

    struct Control {
        kxbar::Look look;
        kxbar::Rect place;
        bool enabled = true;
        bool visible = true;
    };

    // owner: the main window's side (may be null: the buttons then do
    // nothing). timer: the blink timer (not owned). changed: told the id of
    // every control whose state changed.
    CControlBarModel(IControlBarOwner* owner, platform::TickTimer& timer,
                     std::function<void(int id)> changed = {});
    ~CControlBarModel();
    CControlBarModel(const CControlBarModel&) = delete;
    CControlBarModel& operator=(const CControlBarModel&) = delete;

    // The bar's initialisation: places, live face, 16 channels, speed 1.
    void Init();

    void SetBarWidth(int width);
    void SetLiveMode(std::uint8_t live, std::uint8_t enable);
    void EnableChannelButtons(std::uint8_t enable, int count);
    void SetChannelMask(int first, int perPage, std::uint16_t mask);
    void ShowPage(int first, int perPage, int count);
    void SetChannelEvent(std::uint8_t state, int channel);
    void StopEventBlink();
    void ResetChannelButtons();
    void EnableRelayButtons(bool enable);
    void SetSpeed(int speed);
    void SetPlayMode(int mode);
    void ResumePlay(std::uint8_t resume);
    void StartPlay();
    // Speed 1 lit and the current session's windows at 1x, without the
    // mode text (which would also un-pause the session).
    void ResetSpeed();
    void EnablePlayButtons(std::uint8_t enable);

    // A click on one of the 46 buttons.
    void OnButton(int id);
    // One step of the blinking (the timer's tick).
    void BlinkStep();

    // Every control the bar has: the 46 buttons, the time bar, the two
    // labels and the background.
    const Control& At(int id) const;
    const std::map<int, Control>& Controls() const { return m_controls; }
    int Speed() const { return m_nSpeed; }
    int PlayMode() const { return m_nPlayMode; }
    int BlinkPhase() const { return m_nBlinkPhase; }
    std::uint16_t EventMask() const { return m_wEventMask; }
    int ChannelCount() const { return m_nChannelCount; }
    bool IsLive() const { return m_byLiveMode == 1; }
    int BarWidth() const { return m_nBarWidth; }
    bool RelaysAllowed() const { return m_bRelaysAllowed; }
    // The time bar's width, for the marker's scale.
    int TimeBarWidth() const { return At(kxbar::kTimeBar).place.w; }

private:
    Control& Ref(int id);
    void SetLook(int id, const kxbar::Look& look);
    void SetEnabled(int id, bool enabled);
    void SetVisible(int id, bool visible);
    void SetPlace(int id, const kxbar::Rect& place);
    void RestoreChannelButtons();
    void StopBlinking();
    void OnPlayButton(int id);
    void ShowMode(int textId, int mode, bool withSpeed);

    IControlBarOwner* m_pOwner;
    platform::TickTimer& m_timer;
    std::function<void(int)> m_changed;
    std::map<int, Control> m_controls;
    int m_nBarWidth = 0;
    int m_nSpeed = 1;
    int m_nPlayMode = 0;
    int m_nBlinkPhase = 0;
    std::uint8_t m_byLiveMode = 1;
    int m_nChannelCount = kxbar::kChannels;
    std::uint16_t m_wEventMask = 0;
    bool m_bRelaysEnabled = false;
    bool m_bRelaysAllowed = true;
};
