// What the control bar's buttons ask of the main window: the current tab's
// session, the mode text, and the channel and relay commands. The viewer
// hands it CControlBarCommands; tests a recording fake.
#pragma once

#include <QString>

class CServerSession;

class IControlBarOwner {
public:
    virtual ~IControlBarOwner() = default;

    // The current tab's session; null when there is none.
    virtual CServerSession* CurrentSession() = 0;
    // Mode numbers 2 and 3 (playing) un-pause the session; the text goes to
    // the mode status label.
    virtual void ShowPlaybackMode(const QString& text, int mode) = 0;
    // Makes the current tab's window at `position` (0-15) the selected one.
    virtual void SelectChannel(int position) = 0;
    // Relay 1-4 of the current tab's server, toggled.
    virtual void Relay(int relay) = 0;

protected:
    IControlBarOwner() = default;
    IControlBarOwner(const IControlBarOwner&) = default;
    IControlBarOwner& operator=(const IControlBarOwner&) = default;
};
