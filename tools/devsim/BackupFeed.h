// The recordings a backup session copies: once the control side has
// accepted a range, each of the session's video connections is served the
// channel's pictures stamped across that range at the recording rate, and
// the control side reports how far the copy has come and ends it when every
// channel has had its last picture.
//
// Shared by the control role (start, pause, stop, progress) and the stream
// role (the next picture of a channel); both run on the one event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace devsim {

class BackupFeed {
public:
    // fps: recorded pictures per second of recording time (1-30).
    explicit BackupFeed(int fps = 25) : m_fps(fps) {}

    int Fps() const { return m_fps; }

    // Times are ControlTime::Seconds() values; the copy covers [from, to).
    void Start(std::uint8_t connection, std::int64_t from, std::int64_t to);
    // Held requests go out again on resume.
    void Pause(std::uint8_t connection, bool paused);
    // Stop, end or the session gone: no more pictures for the number.
    void End(std::uint8_t connection);
    bool Running(std::uint8_t connection) const;

    enum class Step {
        NotRunning,  // no copy for this number: not a backup request
        Held,        // paused: the request waits (see Hold)
        Picture,     // *seconds is the picture's recording time
        Last,        // as Picture, and it is the channel's last one
        Ended,       // the channel has had everything
    };
    Step Next(std::uint8_t connection, int channel, std::int64_t* seconds);
    // wake runs once when the copy resumes (or ends).
    void Hold(std::uint8_t connection, std::function<void()> wake);

    // The recording time that every channel asking for pictures has reached
    // (the slowest), and whether all of them have had their last picture.
    // False before any channel asked.
    bool Reached(std::uint8_t connection, std::int64_t* seconds, bool* done) const;

private:
    struct Copy {
        std::int64_t from = 0;
        std::int64_t to = 0;
        bool paused = false;
        std::map<int, std::int64_t> sent;  // channel -> pictures sent
        std::vector<std::function<void()>> held;
    };
    void Wake(Copy& copy);

    int m_fps;
    std::map<std::uint8_t, Copy> m_copies;
};

}  // namespace devsim
