// What the live tiles tell the main window: a closed recording goes into the
// recordings index, a tile's first picture joins the recording of a tab that
// records, the picture's format and codec go to the channel actions, and the
// selected tile's sound to the audio output.
#pragma once

#include "platform/notice.h"

#include <functional>

class CAudioDevice;
class CChannelControls;
class CRecordHousekeeping;
class CViewerConnections;

class CLiveTileNotices {
public:
    struct Parts {
        CViewerConnections* connections = nullptr;
        CRecordHousekeeping* housekeeping = nullptr;
        CChannelControls* channelControls = nullptr;
        CAudioDevice* audio = nullptr;
        // The viewer is closing: only the sound's block is still let go.
        std::function<bool()> closing;
    };

    explicit CLiveTileNotices(Parts parts);

    // Whether the message is one of the tiles' notices handled here.
    static bool IsTileNotice(unsigned message);
    // Handles one of them.
    void Handle(platform::NoticeEvent& notice);

private:
    void OnRecordFile(platform::NoticeEvent& notice);
    void FollowTabRecording(platform::WPARAM window);
    bool FindWindowPlace(platform::WPARAM window, int* tab, int* place) const;
    bool Closing() const { return m_parts.closing && m_parts.closing(); }

    Parts m_parts;
};
