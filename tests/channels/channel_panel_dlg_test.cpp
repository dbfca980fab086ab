// The channel panel dialog offscreen: its controls by id and place, the
// views drawn from the state, a choice made in a list reaching the device,
// the buttons running their actions, and Esc leaving the panel up.
#include "channels/channel_fakes.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTalvekStatic.h"
#include "viewer/channels/CChannelPanelDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using channeltest::FakeTile;
using channeltest::RecordingChannelCalls;
using channeltest::World;
using State = CChannelPanelState;

namespace {

// Drives the real dialog as a child of a plain widget, with one live tile selected and no gateway.
// The dialog asks for tile, session and servers through callbacks into the rig, so a test adds a
// server, calls Refresh and then looks at the widgets by their control id. Clicks and keys go in
// through QTest; what comes out is a recorded video call or an entry in the list of actions.
struct DlgRig {
    DlgRig() {
        parent.resize(300, 300);
        State::Sources s;
        s.selectedLive = [this] { return selected; };
        s.selectedGate = [] { return nullptr; };
        s.currentSession = [this] { return &world.Session(0); };
        s.session = [this](int tab) { return &world.Session(tab); };
        s.servers = [this] { return world.List(); };
        dlg = new CChannelPanelDlg(std::move(s), &calls, &parent);
        dlg->SetActionHandler([this](int action, int flag) { actions.push_back({action, flag}); });
        // A child widget counts as visible only once its parent is shown too, which the isVisible
        // checks below need.
        dlg->show();
        parent.show();
        // Written after the dialog is built, so the tests that look for these values call Refresh
        // to bring them in.
        live.state.m_bHasVideo = 1;
        live.state.m_nChannel = 5;
        live.state.m_nServerIndex = 3;
        live.state.m_nResolution = 2;
        live.state.m_nFrameRate = 25;
        live.state.m_nBitrate = 2;
    }
    template <typename T>
    T* Ctl(int id) {
        // Matches both the object name and the type, so a control of another class gives null just
        // as a missing one does.
        return dlg->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    }

    World world;
    RecordingChannelCalls calls;
    FakeTile live{true};
    IChannelTile* selected = &live;
    // Owns the dialog through the Qt parent link. It is declared after the world, the calls and
    // the tile, so the dialog is destroyed while these still exist.
    QWidget parent;
    CChannelPanelDlg* dlg = nullptr;
    std::vector<std::pair<int, int>> actions;
};

}  // namespace

// Looks at the dialog without a Refresh, so it sees what the constructor and show leave behind.
TEST(ChannelPanelDlg, ControlsByIdAndPlace) {
    DlgRig rig;
    EXPECT_EQ(rig.dlg->objectName(), QStringLiteral("dlg_394"));
    EXPECT_EQ(rig.dlg->parentWidget(), &rig.parent);
    EXPECT_FALSE(rig.dlg->isWindow());
    for (int id : {1156, 1158, 1165, 1178}) {
        EXPECT_NE(rig.Ctl<CTalvekStatic>(id), nullptr) << id;
    }
    const std::pair<int, const char*> labels[] = {
        {1177, "Mode"}, {1155, "Res"}, {1157, "Frame"}, {1164, "Bit"}};
    for (const auto& [id, text] : labels) {
        // Has to stop the test here, since the next lines use the pointer.
        ASSERT_NE(rig.Ctl<QLabel>(id), nullptr) << id;
        EXPECT_EQ(rig.Ctl<QLabel>(id)->text(), QString::fromLatin1(text));
        EXPECT_EQ(rig.Ctl<QLabel>(id)->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    EXPECT_EQ(rig.Ctl<QRadioButton>(1013)->text(), QStringLiteral("MPEG4"));
    EXPECT_EQ(rig.Ctl<QRadioButton>(1014)->text(), QStringLiteral("JPEG"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1016)->count(), 31);
    EXPECT_EQ(rig.Ctl<QComboBox>(1042)->count(), 6);
    EXPECT_EQ(rig.Ctl<QComboBox>(1015)->count(), 7);
    // Item 3 of the seven is the "-" between the three NTSC and the three PAL sizes.
    EXPECT_EQ(rig.Ctl<QComboBox>(1015)->currentIndex(), 3);
    for (const State::ButtonSpec& b : State::Buttons()) {
        auto* button = rig.Ctl<CSkinButton>(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->geometry(), QRect(b.x, b.y, 32, 32)) << b.id;
        EXPECT_FALSE(button->isEnabled()) << b.id;
    }
    // The first look is read-only.
    EXPECT_FALSE(rig.Ctl<QComboBox>(1016)->isVisible());
    EXPECT_TRUE(rig.Ctl<CTalvekStatic>(1158)->isVisible());
}

TEST(ChannelPanelDlg, ViewsFollowTheModel) {
    DlgRig rig;
    // The index 3 equals the tile's m_nServerIndex, which ties the tile to this server's model.
    rig.world.Server(0, 3, "8001");
    rig.dlg->Refresh();
    // Mixed: only the frame rate is a list.
    EXPECT_TRUE(rig.Ctl<QComboBox>(1016)->isVisible());
    EXPECT_FALSE(rig.Ctl<CTalvekStatic>(1158)->isVisible());
    EXPECT_FALSE(rig.Ctl<QComboBox>(1015)->isVisible());
    EXPECT_TRUE(rig.Ctl<CTalvekStatic>(1156)->isVisible());
    EXPECT_EQ(rig.Ctl<CTalvekStatic>(1156)->text(), QStringLiteral("352 X 240(CIF)"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1016)->currentText(), QStringLiteral("25 fps / 1 sec"));
    EXPECT_EQ(rig.Ctl<CTalvekStatic>(1165)->text(), QStringLiteral("Middle"));
    // The rig sets no codec, so this rests on the default of the tile's state.
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1013)->isChecked());
    rig.dlg->ShowModel(0x4001, 0);
    EXPECT_TRUE(rig.Ctl<QComboBox>(1015)->isVisible());
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1014)->isVisible());
    EXPECT_FALSE(rig.Ctl<CTalvekStatic>(1178)->isVisible());
    // Showing the tile's format has cut the seven first items down to the three sizes of its TV
    // standard.
    EXPECT_EQ(rig.Ctl<QComboBox>(1015)->count(), 3);
    rig.dlg->ShowModel(0x8002, 0);
    for (int id : {1015, 1016, 1042}) {
        EXPECT_FALSE(rig.Ctl<QComboBox>(id)->isVisible()) << id;
    }
    // A read-only view takes away the lists, not the buttons.
    EXPECT_TRUE(rig.Ctl<CSkinButton>(1163)->isEnabled());
}

TEST(ChannelPanelDlg, AChoiceInAListGoesToTheDevice) {
    DlgRig rig;
    CInfoServer& dvr = rig.world.Server(0, 3, "8001");
    rig.dlg->Refresh();
    QComboBox* rate = rig.Ctl<QComboBox>(1016);
    rate->setFocus();
    // One step down from the tile's 25 selects item 26, and the item's number is the rate that is
    // sent.
    QTest::keyClick(rate, Qt::Key_Down);
    ASSERT_EQ(rig.calls.sent.size(), 1u);
    const auto& s = rig.calls.sent.back();
    EXPECT_EQ(s.server, &dvr);
    EXPECT_EQ(s.channel, 5);
    EXPECT_EQ(s.frameRate, 26);
    EXPECT_EQ(s.resolution, 2);
    // The list stands on "Middle", item 3, which goes out as code 2; the choice of a rate sends
    // the other settings along unchanged.
    EXPECT_EQ(s.bitrate, 2);
    EXPECT_EQ(s.codec, 1);
    // The panel's own changes never send.
    rig.dlg->ShowFormat(2, 12);
    EXPECT_EQ(rig.calls.sent.size(), 1u);
    // The list did move, so the missing send is not for want of a change.
    EXPECT_EQ(rate->currentIndex(), 12);
}

TEST(ChannelPanelDlg, ButtonsRunTheirActionsAndEscIsSwallowed) {
    DlgRig rig;
    rig.world.Server(0, 3, "8001");
    // The buttons start disabled and a disabled button ignores clicks, so the refresh must come
    // first.
    rig.dlg->Refresh();
    for (const State::ButtonSpec& b : State::Buttons()) {
        QTest::mouseClick(rig.Ctl<CSkinButton>(b.id), Qt::LeftButton);
    }
    const std::vector<std::pair<int, int>> want = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1},
                                                   {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}};
    // Comparing the whole list also proves that each click runs its action just once, in the order
    // of Buttons().
    EXPECT_EQ(rig.actions, want);
    QTest::keyClick(rig.dlg, Qt::Key_Escape);
    QTest::keyClick(rig.dlg, Qt::Key_Return);
    EXPECT_TRUE(rig.dlg->isVisible());
}
