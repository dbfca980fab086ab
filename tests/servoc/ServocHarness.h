// A stand-in for a program's window in front of one CInfoServer: it answers
// WM_SERVER_SOCKET as the programs do (FD_CONNECT: SendLogin, FD_READ:
// ReceivePacketControl) and records every other notice, with copies of the
// records that ride on them. Works against any device on loopback (the fake
// device of these tests or devsim).
#pragma once

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "outside/Servoc/ServocRecords.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

namespace servoctest {

struct SeenNotice {
    unsigned message = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    RECRANGE_DATA range;  // WM_SERVER_REC_RANGE
    SETUP_DATA setup;     // WM_SERVER_SETUP_DATA
};

class ServocHarness : public QObject {
public:
    explicit ServocHarness(CInfoServer* server) : m_server(server) {}

    // Every notice but WM_SERVER_SOCKET, in order.
    std::vector<SeenNotice> seen;
    int socketNotices = 0;
    // Called for each recorded notice after it is recorded.
    std::function<void(const SeenNotice&)> onNotice;

    int Count(unsigned message) const;
    std::vector<unsigned> Messages() const;
    // The last notice of that number; null when none.
    const SeenNotice* Last(unsigned message) const;
    // Runs the event loop until `count` notices of that number have come.
    bool WaitFor(unsigned message, int count = 1, int timeoutMs = 30000);

protected:
    bool event(QEvent* e) override;

private:
    CInfoServer* m_server;
};

// Runs the event loop until done() or ms have passed; returns done().
bool Spin(int ms, const std::function<bool()>& done = nullptr);

// The number of open descriptors of this process.
int OpenDescriptors();

// Seconds since the epoch of a local date and time, as Servoc's time
// arguments take them.
std::int64_t LocalTime(int y, int mo, int d, int h, int mi, int s);

}  // namespace servoctest
