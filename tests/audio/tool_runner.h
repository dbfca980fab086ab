// Helpers for tests that use outside tools (ffmpeg, ffprobe, sox) as black
// boxes: a private scratch folder, file I/O and command runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

// A fresh folder under the system temp folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path Path(const std::string& name) const { return m_dir / name; }

private:
    std::filesystem::path m_dir;
};

// Runs a shell command; returns its exit status and fills output with its
// standard output.
int RunTool(const std::string& command, std::string* output = nullptr);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::int16_t> ReadS16(const std::filesystem::path& path);

// A WAVE file of IMA ADPCM (format 0x11) blocks, each block being the coder
// states (one per channel) followed by the code bytes.
std::vector<std::uint8_t> MakeImaWav(int channels, int sampleRate, std::size_t blockAlign,
                                     std::size_t samplesPerBlock,
                                     const std::vector<std::uint8_t>& blocks);

}  // namespace audiotest
