// Tests that need a file system of a known size run their program again
// inside a private mount namespace (unshare -m, as root or as the mapped
// root of a user namespace) with a tmpfs mounted on a new temporary folder.
// The program started there finds the folder's path in an environment
// variable and runs the test's own checks; the first one only reports.
#pragma once

#include <QString>

namespace kxtest {

struct TmpfsRerun {
    enum Result {
        kInside,   // this process is the one inside: `dir` is the tmpfs
        kPassed,   // the run inside passed
        kFailed,   // it failed (its output went to this one's)
        kSkipped,  // no private mount namespace here: `why` says what was missing
    };
    Result result = kSkipped;
    QString dir;
    QString why;
};

// When `dirVariable` is set, kInside with its value; otherwise runs this
// program with `gtestFilter` (e.g. "--gtest_filter=Suite.Name") on a tmpfs of
// `size` (as mount's size option gives it, e.g. "1m") and waits for it.
TmpfsRerun RerunOnTmpfs(const char* dirVariable, const QString& size, const QString& gtestFilter);

}  // namespace kxtest
