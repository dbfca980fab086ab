// The programs of the suite find each other's windows through sockets in the
// runtime folder (XDG_RUNTIME_DIR). A test process that kept the folder it
// was started with would talk to whatever runs there: a manager window made
// over a fresh database announces its default group, and a viewer the user
// has open on the same account took every such notice. So each test process
// gets a folder of its own, which its child programs inherit.
#pragma once

#include <QString>

namespace kxtest {

class PrivateRuntime {
public:
    // Points XDG_RUNTIME_DIR at a new folder (0700) under the temporary
    // folder; the folder and what is left in it go with the object.
    PrivateRuntime();
    ~PrivateRuntime();
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;

private:
    QString m_path;
};

// The runtime folder the process was started with; empty for none.
QString InheritedRuntimeFolder();

}  // namespace kxtest
