// devsim's setup folder: pages by either name, saves written beside them as
// pageN.saved.bin and never loaded by a later run.
#include "tools/devsim/SetupPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(DevsimSetupPagesTest, SavesAreKeptAndWrittenBesideThePages) {
    const fs::path dir = fs::temp_directory_path() / ("setup-pages-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed when the statement ends, and Load
    // finds complete files.
    const auto write = [&](const std::string& name, std::size_t size) {
        std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
    };
    write("page3.bin", 1661);
    write("4.bin", 334);
    write("page5.saved.bin", 7);  // an earlier run's save
    devsim::SetupPages pages;
    std::string error;
    ASSERT_TRUE(pages.Load(dir.string(), &error)) << error;
    // Three files are on disk but two count: Load passes over the saved one, which is why page 5
    // reads as empty until Put fills it.
    EXPECT_EQ(pages.Count(), 2u);
    EXPECT_EQ(pages.Get(3).size(), 1661u);
    EXPECT_EQ(pages.Get(4).size(), 334u);
    EXPECT_TRUE(pages.Get(5).empty());

    const devsim::Bytes block = {1, 2, 3};
    EXPECT_TRUE(pages.Put(5, block));
    EXPECT_EQ(pages.Get(5), block);
    std::ifstream in(dir / "page5.saved.bin", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, std::string("\1\2\3", 3));
    // The .part name must be gone once Put returns, leaving the save under its final name alone.
    EXPECT_FALSE(fs::exists(dir / "page5.saved.bin.part"));

    // Each name sits alone in a fresh folder, so nothing else can cause the refusal: no number,
    // letters in place of a number, and the number 0.
    for (const char* name : {"page.bin", "pagex.bin", "page0.bin"}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(name, 1);
        devsim::SetupPages refused;
        EXPECT_FALSE(refused.Load(dir.string(), &error)) << name;
    }
    // Without a folder a save stays in memory.
    devsim::SetupPages memory;
    EXPECT_TRUE(memory.Put(1, block));
    fs::remove_all(dir);
}

}  // namespace
