// The sequence dialog's Start: the wait checked to 3-60 with the dialog
// left open, no ticked tab hides it without a start, otherwise the ticked
// tabs and the wait go to the main window and the dialog hides.
#include "viewer/channels/CSequenceDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

TEST(SequenceDlg, StartChecksTheWaitAndHandsOverTheTickedTabs) {
    QStringList said;
    std::vector<std::pair<std::array<bool, 5>, int>> started;
    CSequenceDlg::Hooks h;
    h.startSequence = [&](const std::array<bool, 5>& tabs, int wait) {
        started.emplace_back(tabs, wait);
    };
    h.invalidWait = [&](const QString& text) { said.append(text); };
    CSequenceDlg dlg(nullptr, std::move(h));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.objectName(), "dlg_338");
    auto* wait = dlg.findChild<QLineEdit*>("ctl_1118");
    auto* spin = dlg.findChild<QScrollBar*>("ctl_1121");
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 3);
    EXPECT_EQ(spin->maximum(), 60);
    EXPECT_EQ(wait->text(), "3");
    for (int id : {1127, 1147, 1148, 1122, 1123, 1124, 1125, 1126}) {
        EXPECT_NE(dlg.findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id)), nullptr) << id;
    }
    dlg.show();
    dlg.findChild<QCheckBox*>("ctl_1122")->setChecked(true);
    dlg.findChild<QCheckBox*>("ctl_1124")->setChecked(true);
    for (const char* bad : {"2", "61", "", "x"}) {
        wait->setText(QString::fromLatin1(bad));
        dlg.OnStart();
        EXPECT_TRUE(dlg.isVisible()) << bad;
    }
    EXPECT_EQ(said.size(), 4);
    EXPECT_TRUE(started.empty());

    // The spin steps the edit.
    spin->setValue(7);
    EXPECT_EQ(wait->text(), "7");
    dlg.OnStart();
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, (std::array<bool, 5>{true, false, true, false, false}));
    EXPECT_EQ(started[0].second, 7);
    EXPECT_EQ(dlg.TabFlags(), started[0].first);

    // No tab ticked: hidden, nothing started; the boxes keep their state.
    dlg.show();
    dlg.findChild<QCheckBox*>("ctl_1122")->setChecked(false);
    dlg.findChild<QCheckBox*>("ctl_1124")->setChecked(false);
    dlg.OnStart();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(wait->text(), "7");
}
