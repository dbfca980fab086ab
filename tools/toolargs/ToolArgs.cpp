/*
 * Walks argv once from left to right and returns at the first help option or error, so the earlier
 * argument decides; values are only checked for being there, not for what they say.
 */
#include "tools/toolargs/ToolArgs.h"

#include <cstdio>
#include <cstring>

namespace toolargs {

int Check(int argc, const char* const* argv, std::initializer_list<Option> options,
          const char* usage) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "tool";
    // Messages show the bare program name: "/opt/bin/tool" becomes "tool".
    if (const char* slash = std::strrchr(program, '/')) {
        program = slash + 1;
    }
    const auto refuse = [&](const char* what, const char* arg) {
        std::fprintf(stderr, "%s: %s: %s\n%s", program, what, arg, usage);
        return kUsageExit;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            break;
        }
        if (arg[0] != '-' || arg[1] == '\0') {
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        const Option* known = nullptr;
        for (const Option& o : options) {
            if (std::strcmp(arg, o.name) == 0) {
                known = &o;
            }
        }
        if (known == nullptr) {
            return refuse("unknown option", arg);
        }
        if (known->takesValue) {
            if (i + 1 >= argc) {
                return refuse("a value is missing after", arg);
            }
            // Stepping over the value keeps it from being read as an option, so with a known
            // "--seconds" that takes a value, "--seconds -5" passes here.
            ++i;
        }
    }
    return -1;
}

}  // namespace toolargs
