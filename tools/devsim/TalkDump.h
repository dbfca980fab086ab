// --talk-dump: every talk payload the device receives (AUDIO_IN), appended
// as it came to one file, so tests can decode what reached the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// Does nothing for an empty path; a file that cannot be written is skipped.
void AppendTalkDump(const std::string& path, const std::vector<std::uint8_t>& payload);

}  // namespace devsim
