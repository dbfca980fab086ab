// The control bar (dialog 140) as the main window's areas drive it: the
// layout and tab logic set its face, channels and page and report channel
// events; the search and playback logic sets the playback face, the speed,
// and starts and resumes play. CControlBarDlg is the one on screen; tests of
// the callers put a fake in its place. Every call comes on the GUI thread.
#pragma once

#include <cstdint>

class IControlBar {
public:
    virtual ~IControlBar() = default;

    // Places the background, the record-time bar and the playback buttons
    // for a bar `width` pixels wide.
    virtual void SetBarWidth(int width) = 0;
    // live 1: the channel and relay face; live 0: the playback face, with
    // the stop, step and pause buttons enabled by `enable` and no lit mode.
    virtual void SetLiveMode(std::uint8_t live, std::uint8_t enable) = 0;
    // The channel buttons below `count` enabled when `enable` is set; the
    // relays follow `enable` (never on a virtual server, see
    // EnableRelayButtons). enable 0 stops the blinking.
    virtual void EnableChannelButtons(std::uint8_t enable, int count) = 0;
    // A virtual server's page: channels in `mask` enabled, captions lit for
    // first .. first + perPage - 1.
    virtual void SetChannelMask(int first, int perPage, std::uint16_t mask) = 0;
    // The captions of the page first .. first + perPage - 1 lit, of `count`
    // channels.
    virtual void ShowPage(int first, int perPage, int count) = 0;
    // state 1: channel (0-15) starts blinking; any other state ends it.
    virtual void SetChannelEvent(std::uint8_t state, int channel) = 0;
    virtual void StopEventBlink() = 0;
    // Every channel button in the all-channel look, enabled, none blinking.
    virtual void ResetChannelButtons() = 0;
    // Relays off for a server whose relay commands could not reach a device
    // (a virtual server); on again for a plain server.
    virtual void EnableRelayButtons(bool enable) = 0;

    // 1, 2, 4 or 8; the session plays at it and the mode text follows.
    virtual void SetSpeed(int speed) = 0;
    // Lights the playback button of a mode (0 none, 1 stop, 3 play back,
    // 4 play forward, 6 pause).
    virtual void SetPlayMode(int mode) = 0;
    // resume 1: the lit direction (3 or 4) plays again.
    virtual void ResumePlay(std::uint8_t resume) = 0;
    // No lit mode, speed 1, play forward.
    virtual void StartPlay() = 0;
    // Speed 1 with its button lit and the session's windows at 1x, as a
    // new playback starts; the play mode and the pause stay as they are.
    virtual void ResetSpeed() = 0;
    // Stop, step back, step forward and pause enabled or not.
    virtual void EnablePlayButtons(std::uint8_t enable) = 0;
    virtual int Speed() const = 0;
    virtual int PlayMode() const = 0;

    // The record-time bar of the played file.
    virtual void InitRecordTime() = 0;
    // The 75-byte map of recorded seconds.
    virtual void SetRecordTime(const std::uint8_t* map) = 0;
    // The marker at `second` (0-599) of the ten-minute file, scaled to the
    // bar's width; -1 hides it.
    virtual void SetRecordPosition(int second) = 0;

protected:
    IControlBar() = default;
    IControlBar(const IControlBar&) = default;
    IControlBar& operator=(const IControlBar&) = default;
};
