/*
 * Keeps one process-wide factory for gateway tiles; until a non-empty one is registered, making
 * tiles returns null.
 */
#include "viewer/main/IGatewayTiles.h"

namespace {

GatewayTilesFactory& Factory() {
    static GatewayTilesFactory factory;
    return factory;
}

}  // namespace

void SetGatewayTilesFactory(GatewayTilesFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<IGatewayTiles> MakeGatewayTiles(QWidget* mainWindow, const QString& programFolder) {
    return Factory() ? Factory()(mainWindow, programFolder) : nullptr;
}
