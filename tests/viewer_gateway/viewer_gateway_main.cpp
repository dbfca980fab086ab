// Test entry for the main window with its gateway tabs: a QApplication on
// an offscreen screen of 1024 x 768 (the smallest the main window takes),
// and the gateway area registered as the program registers it, with a
// runtime folder of its own (the main window listens as "Kestrin").
#include "support/private_runtime.h"
#include "viewer/gateway/RegisterGatewayTiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    const kxtest::PrivateRuntime runtime;
    const QString config = QDir::temp().filePath(QStringLiteral("kx_gateway_screen_1024x768.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "main", "x": 0, "y": 0, "width": 1024, "height": 768,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    RegisterGatewayTiles();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
