// The viewer program: only one copy runs per user (a second one asks the
// first to come back and ends), the settings and the program folder are set
// up, and the main window runs until it ends.
//
// Tools and tests give the program folder and the settings file through
// the environment (KX_PROGRAM_FOLDER, KX_SETTINGS_FILE): the command line
// is the manager's alone ("MANACALL").
#pragma once

#include <QString>

class QApplication;

class CViewerApp {
public:
    // The lock every copy takes; a copy killed in any way holds it no more.
    static constexpr const char* kInstanceName = "Talvek of Vantrel";

    // The program's exit code.
    int InitInstance(QApplication& app);

    // The lock file of the single-instance lock.
    static QString InstanceLockPath();
};
