// The main window's settings command: the settings dialog, and after OK the
// steps that make the viewer follow the new values. The main window takes
// part through IConfigHost only.
#pragma once

#include <QString>

class IConfigHost;
class QWidget;

namespace platform {
class Settings;
}

namespace kxlists {

// The sessions whose live windows are told to read the settings again, and
// the channel command that tells them.
inline constexpr int kSessionCount = 5;
inline constexpr int kReadSettingsCommand = 8;

// Whether the recording folder moved to another drive: the folder text
// changed and the new folder lies on another filesystem than the held one
// (or either filesystem cannot be told, so the gauge is rather refreshed
// once too often than left showing the wrong drive).
bool RecordingDriveChanged(const QString& heldFolder, const QString& newFolder);

// After the dialog's OK: notes a drive change, reloads the held settings,
// refreshes the disk gauge on a drive change, has every session's live
// windows read the settings again, and gives the picture panes the new
// selection colour.
void ApplyConfirmedSettings(IConfigHost& host, const platform::Settings& settings,
                            const QString& programFolder);

// Runs the dialog modally; true when it was confirmed (the steps above have
// then run). Cancelling writes and reloads nothing.
bool RunConfigCommand(IConfigHost& host, platform::Settings& settings, const QString& programFolder,
                      QWidget* parent);

}  // namespace kxlists
