#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kxtest {

// The device simulator for the viewer's tests, on loopback, with the demo
// account the tests log in with. It stops with the object.
class DevsimProcess {
public:
    static constexpr char kAccount[] = "demo";
    static constexpr char kPassword[] = "devsim16";

    DevsimProcess() = default;
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;
    ~DevsimProcess();

    // Starts devsim with `args` after its address, ports and account, on a
    // free range of loopback ports below the ephemeral range (`offset` past a
    // multiple of 20); a range another test holds is tried again. False when
    // no range came up.
    bool Start(const QStringList& args, int offset = 0);
    // The first port of the range it listens on; 0 before it is ready.
    int Port() const { return port_; }
    // Adds the simulator to the device list of the database at `dbPath` as
    // DEVSIM, with kx_mkdb; false with kx_mkdb's complaint in `error`.
    bool AddToDatabase(const QString& dbPath, QString* error);
    void Stop();

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace kxtest
