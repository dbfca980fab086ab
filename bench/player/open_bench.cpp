// Opening a recording the player cannot show, in the player's own window
// (real threads and 4 ms timer): a JPEG channel's recording of 12 s and of
// 60 s (the player decodes MPEG-4 only), and an MPEG-4 recording of 12 s
// whose pictures are all damaged. For each, from the double click on its
// row: how long the click held the window, when the notice line said why
// nothing shows, and the longest the window was held (a probe timer on the
// window's thread notes the longest gap between its runs) up to 100 ms after
// the notice. The goal: the window stays responsive, and the notice comes
// within half a second.
//
//   player_open_bench [--benchmark_filter=...]   (KX_SOURCE_DIR: the source tree;
//   QT_QPA_PLATFORM=offscreen)
#include "player/main/CPlayerDlg.h"
#include "player/player_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

struct Case {
    const char* name;
    int seconds;
    bool jpeg;
};

const Case kCases[] = {
    {"jpeg_12s", 12, true},
    {"jpeg_60s", 60, true},
    {"damaged_mpeg4_12s", 12, false},
};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_OpenWithNoPictureToShow(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    QTemporaryDir folder;
    QTemporaryDir program;
    const QString path = folder.filePath(QStringLiteral("rec.kvx"));
    if (c.jpeg) {
        playertest::WriteKvx(path, playertest::JpegClip(c.seconds), 1, "Jpeg");
    } else {
        playertest::ClipSpec spec;
        spec.repeat = c.seconds / 3;
        playertest::WriteKvx(path, playertest::Damaged(playertest::Clip(spec)), 1, "Broken");
    }
    double clickMs = 0;
    double noticeMs = -1;
    double heldMs = 0;
    for (auto _ : state) {
        CPlayerDlg::Options o;
        o.programFolder = program.path();
        o.startFolder = folder.path();
        CPlayerDlg dlg(std::move(o));
        dlg.show();
        QTreeWidget* list = dlg.List();
        QElapsedTimer wait;
        wait.start();
        while (list->topLevelItemCount() < 1 && wait.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        Pump(100);
        QElapsedTimer gap;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        probe.start();
        gap.start();
        QElapsedTimer clock;
        clock.start();
        emit list->itemDoubleClicked(list->topLevelItem(0), 2);
        clickMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, gap.nsecsElapsed());
        noticeMs = -1;
        while (clock.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!dlg.NoticeLine().isEmpty()) {
                noticeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
        Pump(100);
        probe.stop();
        heldMs = static_cast<double>(longest) / 1e6;
        dlg.OnStop();
    }
    state.counters["click_ms"] = clickMs;
    state.counters["notice_ms"] = noticeMs;
    state.counters["held_ms"] = heldMs;
}

}  // namespace

BENCHMARK(BM_OpenWithNoPictureToShow)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
