// Test entry that gives every test a QCoreApplication, so notices, socket
// notifiers and timers have an event loop to run in, and a runtime folder of
// the process's own.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "support/private_runtime.h"

int main(int argc, char** argv) {
    const kxtest::PrivateRuntime runtime;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
