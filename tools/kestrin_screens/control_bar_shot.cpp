/*
 * Puts the control bar into a live state and then a playback state by hand, saves a PNG of each,
 * and gives the bar back to the current tab. SaveBar runs pending events before the grab, so the
 * picture shows the state just set.
 */
#include "tools/kestrin_screens/control_bar_shot.h"

#include "viewer/channels/CControlBarCommands.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/main/CViewerDlg.h"

#include <QApplication>
#include <QDir>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

bool SaveBar(QWidget* w, const QString& out, const QString& name) {
    QApplication::processEvents();
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int ShootControlBar(CViewerDlg& dlg, const QString& out, const QString& size) {
    CControlBarDlg* bar = dlg.ControlBar();
    if (bar == nullptr) {
        // Without a bar both pictures count as failed.
        return 2;
    }
    int failures = 0;
    // The first blink step shows the lit key at once.
    bar->SetChannelEvent(1, 2);
    failures += !SaveBar(bar, out, QStringLiteral("dlg_140_live_") + size);
    bar->SetChannelEvent(0, 2);

    // Recorded: the first four minutes, then 6:00 to 8:30.
    std::array<std::uint8_t, 75> map{};
    for (int s = 0; s < 600; ++s) {
        if (s < 240 || (s >= 360 && s < 510)) {
            // One bit per second, the earliest in the top bit, so 600 seconds fill the 75 bytes.
            // Second 203 sets 0x10 in byte 25.
            map[static_cast<std::size_t>(s / 8)] |= static_cast<std::uint8_t>(0x80 >> (s % 8));
        }
    }
    bar->SetLiveMode(0, 1);
    bar->SetPlayMode(4);
    bar->SetRecordTime(map.data());
    bar->SetRecordPosition(200);
    failures += !SaveBar(bar, out, QStringLiteral("dlg_140_playback_") + size);
    bar->InitRecordTime();
    dlg.ControlBarCommands()->ShowCurrentTab();
    return failures;
}
