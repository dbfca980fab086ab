// The search window (dialog 139) on both pages, and its calendar page
// (dialog 390) for local recordings and for a DVR's range.
#pragma once

#include <QString>

// Writes dlg_139_server.png, dlg_139_file.png, dlg_390.png and
// dlg_390_dvr.png into out; false when one could not be made.
bool ShootSearchWindow(const QString& out);
