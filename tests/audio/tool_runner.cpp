/*
 * Lets tests hand data to command line tools and take the results back: a scratch folder holds the
 * files, RunTool runs the command, and byte or sample readers load what it wrote. MakeImaWav wraps
 * raw coder blocks in a WAVE header so that other decoders accept them. Multi-byte values are put
 * together byte by byte in little-endian order, whatever the host's own order.
 */
#include "audio/tool_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace audiotest {

ScratchDir::ScratchDir() {
    // Two random numbers in the name keep test processes running at the same time out of each
    // other's folders.
    std::random_device rd;
    m_dir = std::filesystem::temp_directory_path() /
            ("kx-audio-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(m_dir);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without a filesystem exception, which would end the
    // program if it left a destructor.
    std::filesystem::remove_all(m_dir, ec);
}

int RunTool(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    // The output is drained even when the caller does not want it; a tool with much to say would
    // otherwise block on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    // This is the wait status as pclose gives it: success is 0, but exit code 1 reads as 256 on
    // Linux, so compare with 0 only.
    return status;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which callers notice by its size.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::int16_t> ReadS16(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    // An odd last byte is dropped. The bytes 00 80 form 0x8000, which becomes -32768.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    return samples;
}

namespace {

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x & 0xFF));
    v.push_back(static_cast<std::uint8_t>((x >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

void PutTag(std::vector<std::uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        v.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

}  // namespace

std::vector<std::uint8_t> MakeImaWav(int channels, int sampleRate, std::size_t blockAlign,
                                     std::size_t samplesPerBlock,
                                     const std::vector<std::uint8_t>& blocks) {
    const auto blockCount = static_cast<std::uint32_t>(blocks.size() / blockAlign);
    std::vector<std::uint8_t> v;
    PutTag(v, "RIFF");
    Put32(v, 0);  // patched below
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    // The format chunk has 16 common bytes, a 2-byte extension size and the 2-byte samples per
    // block.
    Put32(v, 20);
    Put16(v, 0x11);
    Put16(v, static_cast<std::uint32_t>(channels));
    Put32(v, static_cast<std::uint32_t>(sampleRate));
    // Average bytes per second, rounded down: 8000 * 2052 / 4097 gives 4006 for mono blocks with
    // 2048 code bytes.
    Put32(v, static_cast<std::uint32_t>(sampleRate * blockAlign / samplesPerBlock));
    Put16(v, static_cast<std::uint32_t>(blockAlign));
    Put16(v, 4);
    Put16(v, 2);
    Put16(v, static_cast<std::uint32_t>(samplesPerBlock));
    PutTag(v, "fact");
    Put32(v, 4);
    // Samples per channel, counting the one each block header holds; 50 mono blocks of 4097 give
    // 204850.
    Put32(v, blockCount * static_cast<std::uint32_t>(samplesPerBlock));
    PutTag(v, "data");
    Put32(v, static_cast<std::uint32_t>(blocks.size()));
    v.insert(v.end(), blocks.begin(), blocks.end());
    // The RIFF size leaves out its own tag and size field, hence 8 less, and is known only once
    // the blocks are appended.
    const auto riff = static_cast<std::uint32_t>(v.size() - 8);
    for (int i = 0; i < 4; ++i) {
        v[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((riff >> (8 * i)) & 0xFF);
    }
    return v;
}

}  // namespace audiotest
