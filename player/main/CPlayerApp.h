// The player program: makes the main window and runs it until it closes.
// Several players may run at once.
#pragma once

#include <QStringList>

class CPlayerApp {
public:
    // arguments: the program's command line; an optional first argument
    // names the folder to scan first (default the program folder).
    int InitInstance(const QStringList& arguments);
};
