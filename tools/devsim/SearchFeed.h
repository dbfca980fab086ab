// The recordings a search session plays: once SEARCH_TIME is answered
// ready, each of the session's video connections is served the channel's
// pictures stamped from the start time at the recording rate, in the
// direction and speed the session last asked for, and held while it is
// paused. A channel that runs out of the recorded range ends the search
// (the control side sends SEARCH_END 2).
//
// Shared by the control role (start, pause, speed, stop) and the stream
// role (the next picture of a channel); both run on the one event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace devsim {

class SearchFeed {
public:
    // fps: recorded pictures per second of recording time (1-30).
    explicit SearchFeed(int fps = 25) : m_fps(fps) {}

    int Fps() const { return m_fps; }

    // Times are ControlTime::Seconds() values: pictures from `from`, the
    // recording lasting up to, not including, `to`.
    void Start(std::uint8_t connection, std::int64_t from, std::int64_t to);
    // Held requests go out again on resume.
    void Pause(std::uint8_t connection, bool paused);
    // step: pictures a request moves on (0 counts as 1).
    void SetSpeed(std::uint8_t connection, int step, bool forward);
    // Stop or the session gone: no more pictures for the number.
    void End(std::uint8_t connection);
    bool Running(std::uint8_t connection) const;

    enum class Step {
        NotRunning,  // no search for this number
        Held,        // paused: the request waits (see Hold)
        Picture,     // *seconds is the picture's recording time
        Ended,       // the channel ran out of the recorded range
    };
    // With a picture, *pictures (when given) is how many pictures of the
    // recording it moves on: the step, in either direction.
    Step Next(std::uint8_t connection, int channel, std::int64_t* seconds, int* pictures = nullptr);
    // wake runs once when the search resumes (or ends).
    void Hold(std::uint8_t connection, std::function<void()> wake);
    // True once after a channel of the search ran out of the range.
    bool TakeRangeEnd(std::uint8_t connection);

private:
    struct Search {
        std::int64_t from = 0;
        std::int64_t to = 0;
        bool paused = false;
        bool forward = true;
        int step = 1;
        bool rangeEnd = false;
        bool rangeEndTaken = false;
        std::map<int, std::int64_t> next;  // channel -> picture index from `from`
        std::vector<std::function<void()>> held;
    };
    static void Wake(Search& search);

    int m_fps;
    std::map<std::uint8_t, Search> m_searches;
};

}  // namespace devsim
