// The command-line rules every tool keeps, checked before it reads or
// writes anything: --help (or -h) prints the usage on the standard output
// and ends the tool with 0; an option it does not know, or one that wants a
// value and has none, prints what is wrong and the usage on the standard
// error and ends it with 2. Arguments that do not begin with '-' (and a
// lone "-", and all after "--") are the tool's own to read.
#pragma once

#include <initializer_list>

namespace toolargs {

inline constexpr int kUsageExit = 2;

struct Option {
    const char* name;         // "--frames"
    bool takesValue = false;  // the next argument is its value
};

// -1: go on; otherwise the exit code to end with.
int Check(int argc, const char* const* argv, std::initializer_list<Option> options,
          const char* usage);

}  // namespace toolargs
