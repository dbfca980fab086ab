// What the settings command needs from the main window: the recording folder
// it holds, and the steps that make the viewer follow changed settings. The
// main window implements it; the settings command calls nothing else.
#pragma once

#include "platform/colorref.h"

#include <QString>

class IConfigHost {
public:
    virtual ~IConfigHost() = default;

    // The recording folder as read at the last reload (the default folder
    // under the program folder when none is stored).
    virtual QString HeldRecordFolder() const = 0;
    // Reads every setting again into the held copies, the program password
    // included.
    virtual void ReloadSettings() = 0;
    // Shows the free space of the drive the recording folder is on.
    virtual void RefreshDiskGauge() = 0;
    // Gives a numbered channel command to every live window of one session.
    virtual void SendSessionCommand(int session, int command) = 0;
    virtual void RepaintSelectedLiveWindow() = 0;
    // The selection colour of every picture pane.
    virtual void SetPaneSelectColour(platform::COLORREF colour) = 0;
    virtual void RepaintSelectedPane() = 0;

protected:
    IConfigHost() = default;
    IConfigHost(const IConfigHost&) = default;
    IConfigHost& operator=(const IConfigHost&) = default;
};
