// The backup program's application object: one copy at a time (the lock
// "Talvek of Bakmor"; a second copy ends quietly), then the dialog.
#pragma once

#include <QString>

namespace platform {
class FileLock;
}

class CBackupApp {
public:
    // The lock file of this user's "Talvek of Bakmor".
    static QString LockPath();

    // argv options: --program-folder DIR (default: the executable's folder),
    // --settings FILE (default: the user's Kestrin profile).
    int InitInstance(int argc, char** argv);
};
