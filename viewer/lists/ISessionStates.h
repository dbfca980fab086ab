// Where the server tree learns what the viewer's connection sessions are
// doing, to colour the servers that are in use. The sessions implement it;
// the tree only asks while painting.
#pragma once

class ISessionStates {
public:
    // Session states that colour a server in the tree.
    enum State {
        kIdle = 0,
        kLive = 1,
        kSearch = 2,          // search on the device
        kBackupPlayback = 3,  // playback of backup files
        kLocalPlayback = 4,   // playback of the PC's own recordings
        kGateway = 11,
    };

    virtual ~ISessionStates() = default;
    // The state of session slot `session` (0 to 4); kIdle for any other.
    virtual int GetSessionState(int session) const = 0;

protected:
    ISessionStates() = default;
    ISessionStates(const ISessionStates&) = default;
    ISessionStates& operator=(const ISessionStates&) = default;
};
