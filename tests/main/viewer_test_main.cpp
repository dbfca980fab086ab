// Test entry for the main window tests: a QApplication on an offscreen
// screen of 1024 x 768 (the smallest the main window takes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

int main(int argc, char** argv) {
    // A runtime folder of this program's own: the window titles and the
    // single-instance lock it takes never meet those of tests running beside
    // it. Child programs inherit it.
    QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/kx_viewer_test_XXXXXX";
    if (::mkdtemp(runtime.data()) != nullptr) {
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    const QString config = QDir::temp().filePath(QStringLiteral("kx_screen_1024x768.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "main", "x": 0, "y": 0, "width": 1024, "height": 768,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
