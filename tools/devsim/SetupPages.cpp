#include "tools/devsim/SetupPages.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devsim {

bool SetupPages::Load(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        *error = "setup folder " + folder + ": " + ec.message();
        return false;
    }
    for (const auto& entry : it) {
        const fs::path path = entry.path();
        if (path.extension() != ".bin") {
            continue;
        }
        std::string stem = path.stem().string();
        if (stem.ends_with(".saved")) {
            continue;  // what an earlier run was sent
        }
        if (stem.starts_with("page")) {
            stem.erase(0, 4);
        }
        int page = 0;
        auto [end, perr] = std::from_chars(stem.data(), stem.data() + stem.size(), page);
        if (perr != std::errc() || end != stem.data() + stem.size() || page < 1 || page > 65535) {
            *error = "setup file not named after a page 1-65535: " + path.string();
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        Bytes block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            *error = "cannot read " + path.string();
            return false;
        }
        if (block.size() > ctl::kMaxBlock ||
            (page == ctl::kCameraPage && !block.empty() && block.size() != ctl::kCameraPageSize)) {
            *error = "setup block of page " + std::to_string(page) + " has a length (" +
                     std::to_string(block.size()) + ") a device cannot send";
            return false;
        }
        m_pages[page] = std::move(block);
    }
    m_folder = folder;
    return true;
}

bool SetupPages::Put(int page, Bytes block) {
    bool written = true;
    if (!m_folder.empty()) {
        const std::filesystem::path path =
            std::filesystem::path(m_folder) / ("page" + std::to_string(page) + ".saved.bin");
        const std::filesystem::path part = path.string() + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
            written = out.good();
        }
        std::error_code ec;
        if (written) {
            std::filesystem::rename(part, path, ec);
            written = !ec;
        }
        if (!written) {
            std::filesystem::remove(part, ec);
        }
    }
    m_pages[page] = std::move(block);
    return written;
}

const Bytes& SetupPages::Get(int page) const {
    static const Bytes kNone;
    auto it = m_pages.find(page);
    return it != m_pages.end() ? it->second : kNone;
}

}  // namespace devsim
