// One part a device plays towards the programs (the video stream now; the
// control protocol, search, backup, setup and discovery later). Each role
// opens its own sockets on the shared loop.
#pragma once

#include <ostream>
#include <string>

namespace devsim {

class EventLoop;
class Trace;

class DeviceRole {
public:
    virtual ~DeviceRole() = default;
    // Binds and starts serving; false with a message when a socket fails.
    virtual bool Start(EventLoop& loop, Trace& trace, std::string* error) = 0;
    // Lines that tell what the role listens on.
    virtual void Describe(std::ostream& out) const = 0;
};

}  // namespace devsim
