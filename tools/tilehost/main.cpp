// tilehost: a grid of live tiles connected to devsim channels, driven by the
// 4 ms frame pump, for trying the live window by hand and for screenshots.
// Not a program of the suite.
#include "livewnd/pipeline/CLivePump.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/periodic_timer.h"
#include "tools/toolargs/ParserArgs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one window with a tile for each channel of a devsim server and runs it until it is closed
// or a time limit passes. The server is either one already running, named by its base port, or a
// child process started here on a randomly chosen port range. The order matters: the server must
// be ready before the tiles connect, each tile joins the pump before the pump starts, and the pump
// stops before the tiles close. A child server is ended last, after its tiles are gone.
constexpr int kTileWidth = 352;
constexpr int kTileHeight = 240;

// Starts devsim on a free loopback port range; returns its base port or 0.
int StartDevsim(QProcess& process, const QString& program, const QStringList& extra) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Bases lie 20 ports apart, from 20000 to 59980: a draw of 57 gives 21140.
        const int base = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(2000)) * 20;
        QStringList args = {"--address", "127.0.0.1", "--base-port", QString::number(base)};
        args += extra;
        process.start(program, args);
        // A program that does not start ends the search at once. Only one that started but never
        // reported ready gets another try with a new base.
        if (!process.waitForStarted(3000)) {
            return 0;
        }
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // The output is gathered in one buffer, so the ready line is found even when it arrives
        // split over two reads. The loop also ends early when the process exits, without waiting
        // out the 5 seconds.
        while (t.elapsed() < 5000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            if (out.contains("devsim: ready")) {
                return base;
            }
        }
        // The next attempt reuses this QProcess, which refuses to start while its old process
        // still runs.
        process.kill();
        process.waitForFinished(2000);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A grid of live tiles on devsim channels (odd channels MPEG-4, even JPEG).");
    parser.addHelpOption();
    const QCommandLineOption gridOpt("grid", "Columns x rows.", "CxR", "2x2");
    const QCommandLineOption portOpt("base-port", "A running devsim's base port.", "port");
    const QCommandLineOption devsimOpt("devsim", "The devsim program to start.", "path");
    const QCommandLineOption shotOpt("screenshot", "Save the window to this PNG and quit.", "file");
    const QCommandLineOption secondsOpt("seconds", "Run this long, then quit (0: until closed).",
                                        "n", "0");
    parser.addOptions({gridOpt, portOpt, devsimOpt, shotOpt, secondsOpt});
    // An unknown option ends the tool with 2, before anything is written.
    if (const int exit = toolargs::CheckParser(parser, "tilehost"); exit >= 0) {
        return exit;
    }

    // "3x2" gives 3 columns and 2 rows. Text without exactly one 'x' gives 0, and so does a part
    // that is not a number, so both are refused below.
    const QStringList grid = parser.value(gridOpt).split('x');
    const int columns = grid.size() == 2 ? grid[0].toInt() : 0;
    const int rows = grid.size() == 2 ? grid[1].toInt() : 0;
    if (columns < 1 || rows < 1 || columns * rows > 16) {
        std::fprintf(stderr, "tilehost: --grid wants CxR with at most 16 tiles\n");
        return 2;
    }

    QProcess devsim;
    // A port that is missing or not a number reads as 0, which means that a devsim is started
    // here.
    int basePort = parser.value(portOpt).toInt();
    if (basePort == 0) {
        const QString program = parser.isSet(devsimOpt)
                                    ? parser.value(devsimOpt)
                                    : QCoreApplication::applicationDirPath() + "/devsim";
        // One channel per tile: devsim serves 4 unless told otherwise.
        basePort = StartDevsim(devsim, program, {"--channels", QString::number(columns * rows)});
        if (basePort == 0) {
            std::fprintf(stderr, "tilehost: cannot start %s\n", qPrintable(program));
            return 1;
        }
    }

    // The tiles' settings and folders stay out of the user's profile.
    QTemporaryDir folder;
    QWidget window;
    window.setWindowTitle("tilehost");
    window.resize(columns * kTileWidth, rows * kTileHeight);
    window.setStyleSheet("background: #202020");

    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    // The vector owns the tiles. It is declared after the window and the folder they are given, so
    // it is destroyed before both.
    std::vector<std::unique_ptr<CKVXLiveWnd>> tiles;
    for (int i = 0; i < columns * rows; ++i) {
        const int channel = i + 1;
        auto tile = std::make_unique<CKVXLiveWnd>(folder.path() + "/", &window,
                                                  folder.filePath("kestrin.ini"));
        tile->CHPlaceIndex(i);
        tile->CHInfo(0, i + 1, 0, "devsim", basePort, channel, QString("Camera %1").arg(channel),
                     false, QString(), 0, 0x4001);
        // Tiles fill the grid row by row: with 3 columns, tile 4 is in column 1 of row 1, at x 352
        // and y 240.
        const int x = (i % columns) * kTileWidth;
        const int y = (i / columns) * kTileHeight;
        tile->InitView(x, y, kTileWidth, kTileHeight, kTileWidth, kTileHeight);
        tile->SetShowRect(x, y, kTileWidth, kTileHeight, 0);
        // The pump gets the address of the tile's pipeline. Moving the unique_ptr into the vector
        // leaves the tile itself in place, so the address stays good.
        pump.Add(&tile->Pipeline());
        tiles.push_back(std::move(tile));
    }
    window.show();
    for (auto& tile : tiles) {
        tile->CHConnect("127.0.0.1", 1, true, true, 1);
    }
    tiles.front()->SelectChannel();
    pump.Start();

    const int seconds = parser.value(secondsOpt).toInt();
    const QString shot = parser.value(shotOpt);
    int result = 0;
    if (seconds > 0 || !shot.isEmpty()) {
        // A screenshot without --seconds is taken after 3 seconds. The lambda captures locals by
        // reference, which works because main stays inside exec() while the timer can fire.
        QTimer::singleShot((seconds > 0 ? seconds : 3) * 1000, &app, [&] {
            if (!shot.isEmpty() && !window.grab().save(shot, "PNG")) {
                std::fprintf(stderr, "tilehost: cannot write %s\n", qPrintable(shot));
                result = 1;
            }
            app.quit();
        });
    }
    app.exec();

    // The pump leaves the tiles before they go.
    pump.Stop();
    for (auto& tile : tiles) {
        std::printf("channel %d: %d pictures\n", tile->m_nChannel.load(),
                    tile->Pipeline().PicturesShown());
        tile->CHClose();
    }
    tiles.clear();
    // With --base-port this process was never started, so a server from outside is left running.
    if (devsim.state() != QProcess::NotRunning) {
        devsim.terminate();
        devsim.waitForFinished(3000);
    }
    return result;
}
