/*
 * Chooses the text and background colours of a server's tree item from the state of the session it
 * is attached to.
 */
#include "viewer/lists/ServerTreeLook.h"

#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/ISessionStates.h"

std::optional<ServerItemColours> ServerItemColoursOf(int image, const CInfoServer* server,
                                                     bool selectedWithFocus,
                                                     const ISessionStates* states) {
    // The image is tested before the record is read: a group's item carries a CGroupInfo under the
    // same data role, which must not be read as a server. A negative m_nSession means no session.
    if (image <= kTreeImageNoLogin || server == nullptr || server->m_nSession < 0 ||
        selectedWithFocus || states == nullptr) {
        return std::nullopt;
    }
    switch (states->GetSessionState(server->m_nSession)) {
        case ISessionStates::kLive:
        case ISessionStates::kGateway:
            return ServerItemColours{kTreeLiveText, kTreeInUseBack};
        case ISessionStates::kSearch:
        case ISessionStates::kBackupPlayback:
        case ISessionStates::kLocalPlayback:
            return ServerItemColours{kTreePlaybackText, kTreeInUseBack};
        default:
            return std::nullopt;
    }
}
