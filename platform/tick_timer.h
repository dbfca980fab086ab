// What code driven by a periodic tick (the frame pump, the keep-alive) needs
// of its timer, so that tests can hand it a timer they tick by hand.
#pragma once

#include <functional>

namespace platform {

class TickTimer {
public:
    using Callback = std::function<void()>;

    virtual ~TickTimer() = default;

    // Calls `callback` every `periodMs` milliseconds (the first call one period
    // from now) until Stop. A running timer is stopped first. Returns false
    // when the timer cannot run; it is then stopped and a later Start may try
    // again.
    virtual bool Start(unsigned periodMs, Callback callback) = 0;

    // After Stop returns no callback is running and none will start.
    virtual void Stop() = 0;

    virtual bool IsRunning() const = 0;
};

}  // namespace platform
