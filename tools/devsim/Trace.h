// The command trace: one line per command a role received, flushed at once
// so tests can read it while the simulator runs.
#pragma once

#include <cstdio>
#include <string>

namespace devsim {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Open(const std::string& path);
    void Line(const std::string& text);

private:
    std::FILE* m_file = nullptr;
};

}  // namespace devsim
