// How the areas of the main window are tied together: the hooks each area
// is made with (the PTZ and talk controls, the server connections and the
// playback, the control bar, the channel actions, the pane selection and
// the sequence, the tab switch, the tray lock), the volume and disk sliders
// and the window's buttons. The main window's start-up calls these in its
// own order; what each area does lives in that area's classes.
#pragma once

#include "viewer/main/CTrayLock.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/talk/CLiveDeviceControls.h"

class CViewerDlg;

class CViewerWiring {
public:
    explicit CViewerWiring(CViewerDlg& window) : m_d(&window) {}

    // The PTZ panel, camera menu, talk and listening.
    CLiveDeviceControls::Hooks DeviceHooks() const;
    // The server connections' parts; the calls and the event log exist.
    CViewerConnections::Parts ConnectionParts() const;
    // The playback of a record search or of files, on the connections.
    void MakePlayback() const;
    void MakeControlBar() const;
    void MakeChannelControls() const;
    // The selection of panes and tiles, the sequence and its dialog.
    void MakePaneSelection() const;
    void MakeSequencing() const;
    void MakeTabSwitch() const;
    // The recordings housekeeping stops every live tab's recording when the
    // disk runs full.
    void StopRecordingOnFullDisk() const;
    // The disk gauge and the two volume sliders, and the mixer's controls.
    void SetUpSliders() const;
    void ConnectButtons() const;
    CTrayLock::Hooks TrayLockHooks() const;

private:
    CViewerDlg* m_d;
};
