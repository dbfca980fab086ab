#include "viewer/lists/ServerTreeLook.h"

#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/ISessionStates.h"

int ServerTreeImageOf(const CInfoServer& server) {
    if (server.m_byRight == 0) {
        return kTreeImageNoLogin;
    }
    const WORD model = server.String2Model();
    if ((model >= 0x8001 && model <= 0x8003) || model == 0x9001) {
        return kTreeImageDvr;
    }
    if (model == 0x2001 || model == 0x2002) {
        return kTreeImageVideoServer;
    }
    if (model == 0x4001 || model == 0x4002) {
        return kTreeImageCamera;
    }
    if (model == 0xFF00) {
        return kTreeImageVirtual;
    }
    return kTreeImageNoLogin;
}

std::optional<ServerItemColours> ServerItemColoursOf(int image, const CInfoServer* server,
                                                     bool selectedWithFocus,
                                                     const ISessionStates* states) {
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
