// The control role's command line, and the script and setup folder it
// names.
#include "tools/devsim/ControlScript.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SetupPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds the argv a real program would get, with the program name in slot 0. The strings are
// copied because ParseOptions takes writable char pointers, and the pointers are taken only once
// `all` is full: a later insert could move the strings and leave argv dangling.
bool Parse(const std::vector<std::string>& args, devsim::Options* o, std::string* error) {
    std::vector<std::string> all = {"devsim"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    return devsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(DevsimControlOptionsTest, GoodCommandLinesSetTheControlOptions) {
    struct Case {
        std::vector<std::string> args;
        std::function<void(const devsim::ControlOptions&)> check;
    };
    const Case cases[] = {
        {{},
         [](const devsim::ControlOptions& c) {
             // With no arguments these are the defaults. A changed default has to be changed here
             // too.
             EXPECT_EQ(c.model, 0x8002);
             EXPECT_TRUE(c.accounts.empty());
             EXPECT_EQ(c.maxSessions, 255);
             EXPECT_FALSE(c.busy);
             EXPECT_EQ(c.versionLow, 1);
             EXPECT_EQ(c.versionHigh, 1);
             EXPECT_TRUE(c.recFirst.IsZero());
             EXPECT_EQ(c.idleMs, 10000);
         }},
        {{"--model", "a0Ff"}, [](const auto& c) { EXPECT_EQ(c.model, 0xA0FF); }},
        {{"--account", "admin:pa:ss:1", "--account", "guest::2"},
         [](const auto& c) {
             // ASSERT_EQ returns from this lambda only, which is enough to keep the indexing below
             // from running past a short list. The id ends at the first colon and the right starts
             // after the last, so "admin:pa:ss:1" leaves "pa:ss" in between.
             ASSERT_EQ(c.accounts.size(), 2u);
             EXPECT_EQ(c.accounts[0].id, "admin");
             EXPECT_EQ(c.accounts[0].password, "pa:ss");  // a password may hold ':'
             EXPECT_EQ(c.accounts[0].right, 1);
             EXPECT_EQ(c.accounts[1].password, "");
             EXPECT_EQ(c.accounts[1].right, 2);
         }},
        {{"--mac", "00:1a:2B:3c:4D:5e"},
         [](const auto& c) {
             EXPECT_EQ(c.mac, (std::array<std::uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
         }},
        {{"--name", "1=Gate", "--name", "16=\xec\xa3\xbc\xec\xb0\xa8\xec\x9e\xa5", "--name", "3="},
         [](const auto& c) {
             // at() throws for a channel that was not stored, so a lost name fails the test. Sizes
             // count bytes, not characters: the nine escaped bytes are three UTF-8 sequences of
             // three bytes each. "3=" stores an empty name and is not refused.
             EXPECT_EQ(c.names.at(1), "Gate");
             EXPECT_EQ(c.names.at(16).size(), 9u);
             EXPECT_EQ(c.names.at(3), "");
         }},
        {{"--quad", "1", "--name-kind", "0", "--ip-type", "1", "--caps", "255", "--web-port",
          "65535", "--web-flag", "2"},
         [](const auto& c) {
             EXPECT_EQ(c.quad, 1);
             EXPECT_EQ(c.nameKind, 0);
             EXPECT_EQ(c.ipType, 1);
             // 255 is the most one byte holds and 65535 the most two bytes hold, the widths these
             // two fields have in LOGIN_OK. The refusal table below tries 65536 for the port.
             EXPECT_EQ(c.caps, 255);
             EXPECT_EQ(c.webPort, 65535);
             EXPECT_EQ(c.webFlag, 2);
         }},
        {{"--relay-address", "10.0.0.7"},
         [](const auto& c) { EXPECT_EQ(c.relayAddress, "10.0.0.7"); }},
        {{"--rec-range", "2007-03-22T09:00:00,2007-03-22T10:00:59"},
         [](const auto& c) {
             EXPECT_EQ(c.recFirst, devsim::ControlTime(2007, 3, 22, 9, 0, 0));
             EXPECT_EQ(c.recLast, devsim::ControlTime(2007, 3, 22, 10, 0, 59));
         }},
        {{"--rec-range", "0,0"}, [](const auto& c) { EXPECT_TRUE(c.recLast.IsZero()); }},
        {{"--max-sessions", "0", "--busy", "--silent", "--versions", "2-3", "--idle-ms", "250"},
         [](const auto& c) {
             EXPECT_EQ(c.maxSessions, 0);
             EXPECT_TRUE(c.busy);
             EXPECT_TRUE(c.silent);
             EXPECT_EQ(c.versionLow, 2);
             EXPECT_EQ(c.versionHigh, 3);
             EXPECT_EQ(c.idleMs, 250);
         }},
        {{"--setup-dir", "/x/pages", "--script", "/x/script"},
         [](const auto& c) {
             EXPECT_EQ(c.setupFolder, "/x/pages");
             EXPECT_EQ(c.script, "/x/script");
         }},
    };
    for (const Case& c : cases) {
        // Fresh options for each row, so that a value set by one command line cannot satisfy the
        // check of the next.
        devsim::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &o, &error)) << error;
        c.check(o.control);
    }
}

TEST(DevsimControlOptionsTest, BadCommandLinesAreRefused) {
    // Most rows sit just past a limit. A model is four hex digits, so three, five and a 'g' all
    // fail; channels run from 1 to 16, so 0 and 17 fail; 256 bytes is one too many for a name. The
    // bytes c0 af are not valid UTF-8, 2007 had no 29 February, and a range may not run backwards
    // or be zero at one end only. In the last row --busy is fine but --account lacks its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--model", "802"},
        {"--model", "80021"},
        {"--model", "80g2"},
        {"--account", "admin:pw"},
        {"--account", "admin:pw:3"},
        {"--account", ":pw:1"},
        {"--account", "adm\tin:pw:1"},
        {"--account", "a:x:1", "--account", "a:y:2"},
        {"--mac", "00:1A:2B:3C:4D"},
        {"--mac", "00-1A-2B-3C-4D-5E"},
        {"--mac", "00:1A:2B:3C:4D:5G"},
        {"--name", "0=x"},
        {"--name", "17=x"},
        {"--name", "x"},
        {"--name", "1=\xc0\xaf"},
        {"--name", "1=" + std::string(256, 'n')},
        {"--relay-address", std::string(256, '1')},
        {"--rec-range", "2007-03-22T09:00:00"},
        {"--rec-range", "2007-03-22T10:00:00,2007-03-22T09:00:00"},
        {"--rec-range", "0,2007-03-22T09:00:00"},
        {"--rec-range", "2007-02-29T09:00:00,2007-03-22T09:00:00"},
        {"--max-sessions", "256"},
        {"--versions", "2"},
        {"--versions", "3-2"},
        {"--versions", "0-1"},
        {"--web-port", "65536"},
        {"--ip-type", "2"},
        {"--idle-ms", "0"},
        {"--busy", "--account"},
    };
    for (const auto& args : bad) {
        devsim::Options o;
        std::string error;
        // Only the first two arguments are printed, so the row with two accounts shows up as
        // "--account a:x:1" although the repeated id in its second pair is what gets it refused.
        EXPECT_FALSE(Parse(args, &o, &error)) << args[0] << ' ' << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(DevsimControlOptionsTest, ScriptLinesAndTheirMistakes) {
    devsim::ControlScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("# a device's day\n"
                     "900 drop\n"
                     "  100 event 5 1   # motion on the fifth camera\n"
                     "\n"
                     "200 address 10.0.0.7\n"
                     "300 search-end 2\n"
                     "300 backup-end 6\n"
                     "400 mute 0\n",
                     &error))
        << error;
    using A = devsim::ScriptStep::Action;
    const auto& s = script.Steps();
    // Eight lines give six steps: the comment line and the blank line make none, and the trailing
    // comment after "event 5 1" is cut off.
    ASSERT_EQ(s.size(), 6u);
    // Steps come out sorted by time, not in the order written: "900 drop" is the second line of
    // the script and the last step. The two steps at 300 ms keep their written order, so the sort
    // has to be stable.
    EXPECT_EQ(s[0].action, A::Event);
    EXPECT_EQ(s[0].atMs, 100);
    EXPECT_EQ(s[0].a, 5);
    EXPECT_EQ(s[0].b, 1);
    EXPECT_EQ(s[1].text, "10.0.0.7");
    EXPECT_EQ(s[2].action, A::SearchEnd);
    EXPECT_EQ(s[3].action, A::BackupEnd);
    EXPECT_EQ(s[3].a, 6);
    EXPECT_EQ(s[4].action, A::Mute);
    EXPECT_EQ(s[5].action, A::Drop);
    EXPECT_EQ(s[5].atMs, 900);

    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {"drop", "script line 1: wants a time in ms first"},
        {"-5 drop", "script line 1: wants a time in ms first"},
        {"\n100 event 17 1", "script line 2: event wants a channel 1-16 and a state 0 or 1"},
        {"100 event 1 2", "script line 1: event wants a channel 1-16 and a state 0 or 1"},
        {"100 event 1", "script line 1: event wants a channel 1-16 and a state 0 or 1"},
        {"100 address", "script line 1: address wants one text of at most 255 bytes"},
        {"100 mute", "script line 1: mute wants a span in ms (0: for good)"},
        {"100 drop now", "script line 1: drop takes nothing more"},
        {"100", "script line 1: unknown action ''"},
        {"100 explode", "script line 1: unknown action 'explode'"},
    };
    for (const Bad& b : bad) {
        devsim::ControlScript s2;
        EXPECT_FALSE(s2.Parse(b.text, &error)) << b.text;
        // `error` is shared by all rows, so an exact match also needs each Parse to replace the
        // earlier text and not add to it.
        EXPECT_EQ(error, b.message);
    }
}

TEST(DevsimControlOptionsTest, SetupFolderHoldsOneBlockPerPage) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder. The
    // remove_all that follows clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("devsim-setup-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto write = [&](const std::string& name, std::size_t size) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before Load reads it.
        std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
    };
    write("3.bin", 1661);
    write("9.bin", 224);
    write("notes.txt", 5);
    devsim::SetupPages pages;
    std::string error;
    ASSERT_TRUE(pages.Load(dir.string(), &error)) << error;
    // Three files but two pages: notes.txt is passed over without an error. A page with no file,
    // such as 4, reads as an empty block.
    EXPECT_EQ(pages.Count(), 2u);
    EXPECT_EQ(pages.Get(3).size(), 1661u);
    EXPECT_TRUE(pages.Get(4).empty());

    // Page 9 loads above with 224 bytes and fails here with 223. Page 0 and a name that is no
    // number are refused as well. A block of 65,533 bytes, with the four bytes of page and length
    // that precede it in a SETUP_LOAD answer, would make a payload of 65,537, a length the peer
    // test sees refused.
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::size_t>>{
             {"9.bin", 223}, {"0.bin", 1}, {"x.bin", 1}, {"5.bin", 65533}}) {
        // Each row starts from an empty folder, so the one file written is the only possible cause
        // of the refusal.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(name, size);
        devsim::SetupPages refused;
        EXPECT_FALSE(refused.Load(dir.string(), &error)) << name << ' ' << size;
    }
    // This both cleans up and sets up the last case, a folder that does not exist.
    fs::remove_all(dir);
    devsim::SetupPages missing;
    EXPECT_FALSE(missing.Load(dir.string(), &error));
}

}  // namespace
