// Test entry for widget tests: a QApplication (offscreen in the test runs)
// and a runtime folder of the process's own.
#include <gtest/gtest.h>
#include <QApplication>

#include "support/private_runtime.h"

int main(int argc, char** argv) {
    const kxtest::PrivateRuntime runtime;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
