// Makes the 16 windows of a session (CServerSession::CreateLiveWindows).
#pragma once

#include <QString>

#include <memory>

class ISessionWindow;

class ISessionWindowFactory {
public:
    virtual ~ISessionWindowFactory() = default;
    // A hidden window for place `place` (0-15) of tab `tab`.
    virtual std::unique_ptr<ISessionWindow> CreateLiveWindow(int tab, int place,
                                                             const QString& programFolder) = 0;

protected:
    ISessionWindowFactory() = default;
    ISessionWindowFactory(const ISessionWindowFactory&) = default;
    ISessionWindowFactory& operator=(const ISessionWindowFactory&) = default;
};
