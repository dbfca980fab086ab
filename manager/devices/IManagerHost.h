// What the manager's dialogs and pages ask of the main window: the common
// save with its tree updates, the selection, and the change notice. The
// main window implements it; tests give a small host of their own.
#pragma once

#include <QString>

class CDeviceStore;
class CInfoServer;
class CManagerLists;

class IManagerHost {
public:
    virtual ~IManagerHost() = default;

    virtual CManagerLists& Lists() = 0;
    virtual CDeviceStore& Store() = 0;

    // The store's save, then the tree and the shown server follow.
    virtual int SaveServer(bool isNew, CInfoServer* server, bool groupChanged,
                           bool connectionChanged) = 0;
    // The store's delete, then the tree and the selection follow.
    virtual bool DeleteServer(CInfoServer* server) = 0;
    virtual void ShowServer(bool stayOnPage) = 0;
    virtual void SelectServer(CInfoServer* server) = 0;
    virtual void NotifyViewer(int kind, int action, int index) = 0;
    // The default account of new devices (a setting).
    virtual QString DefaultLoginId() const = 0;
    virtual QString DefaultLoginPw(unsigned modelCode) const = 0;
};
