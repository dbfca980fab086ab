// Registers the gateway area's tiles with the viewer's main window, which
// makes them at the last step of its start-up.
#pragma once

void RegisterGatewayTiles();
