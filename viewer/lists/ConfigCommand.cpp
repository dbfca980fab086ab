/*
 * Runs the settings dialog and, once it is confirmed, passes the new values on to the main window
 * through IConfigHost. The order of the steps matters, because the host's held values are replaced
 * midway.
 */
#include "viewer/lists/ConfigCommand.h"

#include "platform/filesystem_id.h"
#include "platform/settings.h"
#include "viewer/lists/CConfigDlg.h"
#include "viewer/lists/IConfigHost.h"

namespace kxlists {

bool RecordingDriveChanged(const QString& heldFolder, const QString& newFolder) {
    return newFolder != heldFolder && !platform::SameFileSystem(heldFolder, newFolder);
}

void ApplyConfirmedSettings(IConfigHost& host, const platform::Settings& settings,
                            const QString& programFolder) {
    // Compared before the reload replaces the held folder.
    const bool driveChanged =
        RecordingDriveChanged(host.HeldRecordFolder(), settings.RecordFolderOr(programFolder));
    host.ReloadSettings();
    // The gauge follows the held recording folder, so it is refreshed only after the reload has
    // brought in the new one.
    if (driveChanged) {
        host.RefreshDiskGauge();
    }
    for (int session = 0; session < kSessionCount; ++session) {
        host.SendSessionCommand(session, kReadSettingsCommand);
    }
    host.RepaintSelectedLiveWindow();
    // The colour is set before the repaint that shows it.
    host.SetPaneSelectColour(settings.ColorSelect());
    host.RepaintSelectedPane();
}

bool RunConfigCommand(IConfigHost& host, platform::Settings& settings, const QString& programFolder,
                      QWidget* parent) {
    CConfigDlg dlg(programFolder, settings, parent);
    // Any result other than Accepted leaves the host untouched.
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    ApplyConfirmedSettings(host, settings, programFolder);
    return true;
}

}  // namespace kxlists
