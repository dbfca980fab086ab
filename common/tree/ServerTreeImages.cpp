/*
 * Maps a server to its tree image: m_byRight is tested before the model, and a model outside the
 * listed numbers, such as 0x8004, falls through to kTreeImageNoLogin.
 */
#include "common/tree/ServerTreeImages.h"

#include "outside/Servoc/CInfoServer.h"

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
