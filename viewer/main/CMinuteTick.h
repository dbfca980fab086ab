// The once-a-minute work of the main window's 500 ms timer: the first tick
// whose local second is 0 runs it; the second tick within that same second
// does not, and any tick at another second arms it again.
#pragma once

class CMinuteTick {
public:
    // True when this tick should run the minute's work.
    bool Tick(int second);
    bool Done() const { return m_bMinuteDone; }

private:
    bool m_bMinuteDone = false;
};
