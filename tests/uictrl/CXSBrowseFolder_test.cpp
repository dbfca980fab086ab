/*
 * Drives the folder dialog through a replaceable runner, so no window opens and each test decides
 * what the user appears to have chosen. The fixture's runner records the title and initial path it
 * receives and hands back the prepared answer, which Show turns into a result code and a path.
 * Runner and initial path outlive a single object, so the fixture puts both back after each test.
 */
#include "uictrl/CXSBrowseFolder.h"

#include <gtest/gtest.h>

namespace {

struct BrowseFixture : ::testing::Test {
    CXSBrowseFolder::Answer answer;
    QString seenInit;
    QString seenTitle;
    int calls = 0;

    BrowseFixture() {
        CXSBrowseFolder::SetRunner(
            [this](QWidget*, const QString& title, const QString& init, std::uint32_t) {
                ++calls;
                seenTitle = title;
                seenInit = init;
                return answer;
            });
    }
    ~BrowseFixture() override {
        // The runner holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        CXSBrowseFolder::SetRunner({});
        // A temporary object is enough to clear the path, since all instances share it.
        CXSBrowseFolder().SetInitPath(QString());
    }
};

TEST_F(BrowseFixture, ResultCodes) {
    CXSBrowseFolder b;
    QString path = "unchanged";
    answer = {false, {}};
    EXPECT_EQ(b.Show(nullptr, &path), CXSBrowseFolder::RET_CANCEL);
    EXPECT_EQ(path, "unchanged");
    answer = {true, {}};  // a virtual folder without a file-system path
    EXPECT_EQ(b.Show(nullptr, &path), CXSBrowseFolder::RET_NOPATH);
    EXPECT_EQ(path, "unchanged");
    answer = {true, "/srv/record/Record"};
    EXPECT_EQ(b.Show(nullptr, &path), CXSBrowseFolder::RET_OK);
    EXPECT_EQ(path, "/srv/record/Record");
    EXPECT_EQ(b.GetDisplayName(), "Record");
    const int before = calls;
    EXPECT_EQ(b.Show(nullptr, nullptr), CXSBrowseFolder::RET_NOPATH);
    EXPECT_EQ(calls, before);  // no buffer: the dialog is not even shown
}

TEST_F(BrowseFixture, InitialPathIsSharedByAllInstances) {
    CXSBrowseFolder first;
    CXSBrowseFolder second;
    QString path;
    first.Show(nullptr, &path);
    EXPECT_TRUE(seenInit.isEmpty());  // the dialog's own default place
    first.SetInitPath("/a");
    second.SetInitPath("/b");
    first.Show(nullptr, &path);
    EXPECT_EQ(seenInit, "/b");
    second.SetInitPath(QString(300, QLatin1Char('x')));
    second.Show(nullptr, &path);
    EXPECT_EQ(seenInit.size(), 259);
}

TEST_F(BrowseFixture, StyleAndTitle) {
    CXSBrowseFolder b;
    EXPECT_EQ(b.GetStyle(), 0u);
    EXPECT_EQ(b.ModifyStyle(0x41, 0), 0x41u);
    // Removal comes first: 0x41 without 0x01 is 0x40, and adding 0x10 gives 0x50.
    EXPECT_EQ(b.ModifyStyle(0x10, 0x01), 0x50u);
    EXPECT_EQ(b.ModifyStyle(0x01, 0x01), 0x51u);  // added after the removal
    b.SetTitle("녹화 폴더");
    // A null title leaves the earlier one in place.
    b.SetTitle(QString());
    EXPECT_EQ(b.GetTitle(), "녹화 폴더");
    b.SetTitle(QString(400, QLatin1Char('t')));
    EXPECT_EQ(b.GetTitle().size(), 259);
    QString path;
    b.Show(nullptr, &path);
    EXPECT_EQ(seenTitle.size(), 259);
}

}  // namespace
