// The main window's gateway tiles: for each of the five tabs 16 monitor
// controls and 16 gateway windows, made at start-up through a factory that
// the gateway area registers. Without one the main window has no gateway
// tiles and gateway tabs have nothing to show.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class CKVXGateWnd;
class IGatewayControls;
class QWidget;

class IGatewayTiles {
public:
    virtual ~IGatewayTiles() = default;

    // The controls a gateway tab's connections use.
    virtual IGatewayControls* Controls() = 0;
    // Places window `place` (0-15) of `tab` in a cell and shows or hides it.
    virtual void Place(int tab, int place, int x, int y, int cx, int cy, int split) = 0;
    virtual void Show(int tab, int place, bool show) = 0;
    // The gateway window of a place (0-15) of a tab; null when it was not
    // made.
    virtual CKVXGateWnd* GateWindow(int /*tab*/, int /*place*/) const { return nullptr; }
    // The exit: every window closed and deleted, every control deleted.
    virtual void CloseAll() = 0;

protected:
    IGatewayTiles() = default;
    IGatewayTiles(const IGatewayTiles&) = default;
    IGatewayTiles& operator=(const IGatewayTiles&) = default;
};

// Makes the tiles for a main window (their parent and notice target) and the
// program folder; may return null.
using GatewayTilesFactory = std::function<std::unique_ptr<IGatewayTiles>(
    QWidget* mainWindow, const QString& programFolder)>;

// The factory the main window uses; by default one that makes nothing.
void SetGatewayTilesFactory(GatewayTilesFactory factory);
std::unique_ptr<IGatewayTiles> MakeGatewayTiles(QWidget* mainWindow, const QString& programFolder);
