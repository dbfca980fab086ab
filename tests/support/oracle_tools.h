// Outside programs (ffmpeg, ffprobe, sox) that tests compare our output with.
// On a developer's machine a missing one skips its comparison; with
// KX_REQUIRE_ORACLES=1 (set by the test command) it fails the test instead, so
// a run without them cannot pass for a run that compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kxtest {

inline bool HaveTool(const std::string& name) {
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

inline bool OraclesRequired() {
    const char* v = std::getenv("KX_REQUIRE_ORACLES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

}  // namespace kxtest

// Ends the current test (or the helper it is used in) when `tool` is not
// installed: a skip, or a failure when the oracles are required.
#define KX_NEED_ORACLE(tool)                                                              \
    do {                                                                                  \
        const std::string kx_oracle_name_ = (tool);                                       \
        if (!::kxtest::HaveTool(kx_oracle_name_)) {                                       \
            if (::kxtest::OraclesRequired()) {                                            \
                GTEST_FAIL() << kx_oracle_name_                                           \
                             << " is not installed and KX_REQUIRE_ORACLES=1 requires it"; \
            }                                                                             \
            GTEST_SKIP() << kx_oracle_name_ << " is not installed";                       \
        }                                                                                 \
    } while (false)
