#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CDaoServerListSet;
class CViewerDlg;
class QWidget;

namespace kxtest {

// A program of the build (KX_BIN_DIR).
QString Bin(const char* name);
// Spins the event loop until `done` or `ms` have passed; whether it came.
bool WaitFor(const std::function<bool()>& done, int ms);
// Runs `step` on the modal window `name` once it is the one shown; it looks
// for it for `ms` of wall time.
void WhenModal(const QString& name, std::function<void(QWidget*)> step, int ms = 60000);
// Types the demo database's password into the password prompt when it shows.
void AnswerPasswordPrompt();
// The main window over `folder` (database, settings, recordings), as the
// program started there would be, shown; false when it refused to start.
bool ShowViewer(std::unique_ptr<CViewerDlg>* dlg, const QString& folder, bool managerCall = false);
// ShowViewer with the demo password typed into its prompt; false when the
// window refused to start or the prompt was still open after 20 s.
bool ShowViewerLoggedIn(std::unique_ptr<CViewerDlg>* dlg, const QString& folder);
// Double-clicks the server `name` in the device tree; false when the tree
// did not show it within 20 s.
bool DoubleClickServer(CViewerDlg& dlg, const QString& name);
// Adds a DVR of the simulator listening at `port` to the open device list,
// in group 1 with the demo account, as one known from an earlier login (its
// model on record, so no information connection comes first); its index.
int AddKnownDvr(CDaoServerListSet& servers, const QString& name, int port);
// The named DVRs of the simulator at `port` and their group "DVR", in the
// database at `dbPath`.
void AddKnownDvrs(const QString& dbPath, int port, const QStringList& names);
// The lines of devsim's trace file that contain `part`.
QStringList TraceLines(const QString& path, const QString& part);
// The whole trace file; empty while there is none.
QString TraceText(const QString& path);

}  // namespace kxtest
