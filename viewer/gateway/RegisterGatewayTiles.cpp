/*
 * Installs the factory that builds the gateway tiles for the viewer's main window. The tiles reach
 * the dialog only through the two Host callbacks, which look up its state at the time of each
 * call.
 */
#include "viewer/gateway/RegisterGatewayTiles.h"

#include "outside/Servoc/CInfoServer.h"
#include "viewer/gateway/CGatewayTiles.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/IViewerShell.h"

#include <QtGlobal>

void RegisterGatewayTiles() {
    SetGatewayTilesFactory([](QWidget* mainWindow,
                              const QString& programFolder) -> std::unique_ptr<IGatewayTiles> {
        // A window of another type gets no tiles, so the caller has to expect null.
        auto* dlg = dynamic_cast<CViewerDlg*>(mainWindow);
        if (dlg == nullptr) {
            return nullptr;
        }
        CGatewayTiles::Host host;
        // The session is looked up afresh on each call, as it may come and go while the tiles
        // live. The dialog is captured as a plain pointer and must outlive them.
        host.serverName = [dlg](int tab, QString* name) {
            CViewerConnections* connections = dlg->Connections();
            CServerSession* session = connections != nullptr ? connections->Session(tab) : nullptr;
            if (session == nullptr || session->m_pServer == nullptr) {
                return false;
            }
            *name = session->m_pServer->m_strName;
            return true;
        };
        host.setTabText = [dlg](int tab, const QString& text) {
            dlg->Shell().SetTabText(tab, text);
        };
        // The settings file the viewer itself was started with, if any.
        auto tiles = std::make_unique<CGatewayTiles>(mainWindow, programFolder, std::move(host),
                                                     qEnvironmentVariable("KX_SETTINGS_FILE"));
        tiles->Create();
        return tiles;
    });
}
