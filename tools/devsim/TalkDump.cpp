/*
 * Adds each payload to the end of the file and closes it again, so successive payloads sit back to
 * back.
 */
#include "tools/devsim/TalkDump.h"

#include <cstdio>

namespace devsim {

void AppendTalkDump(const std::string& path, const std::vector<std::uint8_t>& payload) {
    if (path.empty() || payload.empty()) {
        return;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(payload.data(), 1, payload.size(), f);
        std::fclose(f);
    }
}

}  // namespace devsim
