// The selected-channel panel's rules on fake tiles, fake sessions and a
// recording Servoc call: what the format and codec notices show, what a
// choice sends and where, the views by model, and the buttons' looks.
#include "channels/channel_fakes.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "viewer/channels/CChannelActions.h"
#include "viewer/channels/CChannelPanelState.h"

#include <gtest/gtest.h>

using channeltest::FakeTile;
using channeltest::RecordingChannelCalls;
using channeltest::World;
using State = CChannelPanelState;

namespace {

// Joins the panel's state and the channel actions over one set of fakes, without any widgets. Both
// objects read the selected tiles and the current tab through callbacks, so a test can change
// selectedLive, selectedGate or currentTab at any moment and the next call sees it. Notices go in
// through the actions, which pass those of the selected live tile on to the panel; choices go
// straight to the panel and come out in the recorded calls. The tile's session index 0 and server
// index 7 are what the tests' servers are made to fit.
struct Rig {
    Rig() : panel(Sources(), &calls), actions(Hooks(), &panel) {
        panel.Init();
        live.state.m_nSessionIndex = 0;
        live.state.m_nChannel = 3;
        live.state.m_nServerIndex = 7;
        live.state.m_bHasVideo = 1;
    }
    // Runs in the constructor's initializer list, which is fine because it only builds the
    // callbacks; the members are read when the callbacks are called.
    State::Sources Sources() {
        State::Sources s;
        s.selectedLive = [this] { return selectedLive; };
        s.selectedGate = [this] { return selectedGate; };
        s.currentSession = [this] { return &world.Session(currentTab); };
        s.session = [this](int tab) { return &world.Session(tab); };
        s.servers = [this] { return world.List(); };
        return s;
    }
    CChannelActions::Hooks Hooks() {
        CChannelActions::Hooks h;
        h.selectedLive = [this] { return selectedLive; };
        h.selectedGate = [this] { return selectedGate; };
        h.currentSession = [this] { return &world.Session(currentTab); };
        return h;
    }
    void Notice(unsigned message, platform::LPARAM lParam, IChannelTile* from = nullptr) {
        // The id decides whose notice it is: the default is the rig's live tile, even when a test
        // has deselected it.
        actions.HandleNotice(message, (from != nullptr ? from : &live)->NoticeId(), lParam);
    }

    World world;
    RecordingChannelCalls calls;
    FakeTile live{true};
    FakeTile gate{false};
    IChannelTile* selectedLive = &live;
    IChannelTile* selectedGate = nullptr;
    int currentTab = 0;
    // Declared after the calls and before the actions, which are given its address.
    State panel;
    CChannelActions actions;
};

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

}  // namespace

// The notices of the selected live tile, as the panel shows them.
TEST(ChannelPanel, FormatAndCodecNoticesShowTheirValues) {
    // The two kinds of notice share the columns, so the meaning of a column depends on the
    // message.
    struct Case {
        unsigned message;
        platform::LPARAM lParam;
        const char* resolution;  // static 1156 (format) or 1178 (codec)
        const char* second;      // static 1158 (format) or 1165 (codec)
        int pal;                 // format: PAL flag; codec: key frames enabled
        int selection;           // format: resolution item; codec: bit-rate item
    };
    // In a format notice the low five bits are the frame rate and the three above them the size
    // code: 0x85 is rate 5 and code 4, PAL D1, the first of its three items. Codes from 3 up set
    // the PAL flag. In a codec notice the low four bits are the codec and the bits from 5 up the
    // bit rate: 0x42 is codec 2, JPEG, and bit-rate code 2, which is item 3 because item 0 is "-".
    const Case cases[] = {
        {WM_LIVE_VIDEO_FORMAT, 0x85, "704 X 576(D1)", " 5 fps / 1 sec", 1, 0},
        {WM_LIVE_VIDEO_FORMAT, 0x41, "352 X 240(CIF)", " 1 fps / 1 sec", 0, 2},
        {WM_LIVE_VIDEO_FORMAT, 0xDE, "352 X 288(CIF)", "30 fps / 1 sec", 1, 2},
        {WM_LIVE_VIDEO_FORMAT, 0x20, "704 X 240(HD1)", "-", 0, 1},
        // Code 3 (no size) and 7, frame rate 31: no item, "-".
        {WM_LIVE_VIDEO_FORMAT, 0x6A, "-", "10 fps / 1 sec", 1, -1},
        {WM_LIVE_VIDEO_FORMAT, 0xFF, "-", "-", 1, -1},
        {WM_LIVE_VIDEO_CODEC, 0x42, "JPEG", "Middle", 0, 3},
        {WM_LIVE_VIDEO_CODEC, 0x01, "MPEG", "Very high", 1, 1},
        {WM_LIVE_VIDEO_CODEC, 0x81, "MPEG", "Very low", 1, 5},
        // Bit-rate codes 5 to 7 have no item.
        {WM_LIVE_VIDEO_CODEC, 0xA2, "JPEG", "-", 0, -1},
    };
    for (const Case& c : cases) {
        // A new rig for each row, so that no value is left over from the row before.
        Rig rig;
        // With the controls on, a disabled key-frames button can only come from the codec.
        rig.panel.EnableControls(true);
        rig.Notice(c.message, c.lParam);
        SCOPED_TRACE(testing::Message() << std::hex << c.lParam);
        if (c.message == WM_LIVE_VIDEO_FORMAT) {
            EXPECT_EQ(rig.panel.StaticText(State::kStaticResolution), Q(c.resolution));
            EXPECT_EQ(rig.panel.StaticText(State::kStaticFrameRate), Q(c.second));
            EXPECT_EQ(rig.panel.PalFlag(), c.pal);
            EXPECT_EQ(rig.panel.ResolutionSelection(), c.selection);
            // The list holds the three sizes of one standard even when the code itself has no
            // item.
            EXPECT_EQ(rig.panel.ResolutionItems().size(), 3);
        } else {
            EXPECT_EQ(rig.panel.StaticText(State::kStaticMode), Q(c.resolution));
            EXPECT_EQ(rig.panel.StaticText(State::kStaticBitrate), Q(c.second));
            EXPECT_EQ(rig.panel.Button(State::kKeyFrames).enabled, c.pal == 1);
            EXPECT_EQ(rig.panel.BitrateSelection(), c.selection);
            // The radios count from 0 and the codecs from 1, so MPEG is radio 0 and JPEG radio 1.
            EXPECT_EQ(rig.panel.CodecRadio(), (c.lParam & 0xF) - 1);
        }
    }
}

TEST(ChannelPanel, NoticesOfOtherTilesAreNotShown) {
    Rig rig;
    // Also a live tile, so only its id sets it apart from the selected one.
    FakeTile other(true);
    rig.Notice(WM_LIVE_VIDEO_FORMAT, 0x85, &other);
    rig.Notice(WM_LIVE_VIDEO_CODEC, 0x42, &other);
    // The same notice from the selected tile would have set the flag to 1.
    EXPECT_EQ(rig.panel.PalFlag(), 0);
    EXPECT_EQ(rig.panel.StaticText(State::kStaticMode), Q("-"));
    // Nor anything without a selected live tile.
    rig.selectedLive = nullptr;
    // Sent with the id of the tile that was selected until now, which no longer counts.
    rig.Notice(WM_LIVE_VIDEO_FORMAT, 0x85);
    EXPECT_EQ(rig.panel.PalFlag(), 0);
}

// A tile selected in the first moment after a connect, before its video
// came: the panel is read-only with everything off until the stream's first
// notices, which enable it as selecting the tile would.
TEST(ChannelPanel, ATileSelectedBeforeItsVideoIsTakenUpWhenTheVideoComes) {
    Rig rig;
    CInfoServer& camera = rig.world.Server(0, 7, "4001");
    // With no capability bits a 4001 is editable, so the read-only view below is due to the
    // missing video alone.
    camera.m_byCaps = 0;
    rig.live.state.m_bHasVideo = 0;
    rig.panel.Refresh();
    ASSERT_FALSE(rig.panel.ListsEnabled());
    ASSERT_EQ(rig.panel.GetView(), State::View::ReadOnly);

    rig.live.state.m_bHasVideo = 1;
    // The state is given the same values as the notice, size code 4 and rate 5, because taking up
    // the tile reads its state as a refresh does.
    rig.live.state.m_nResolution = 4;
    rig.live.state.m_nFrameRate = 5;
    rig.Notice(WM_LIVE_VIDEO_FORMAT, 0x85);
    // The notice alone has to bring this about; the test does not call Refresh again.
    EXPECT_TRUE(rig.panel.ListsEnabled());
    EXPECT_EQ(rig.panel.GetView(), State::View::Editable);
    EXPECT_TRUE(rig.panel.Button(State::kSnapshot).enabled);
    EXPECT_TRUE(rig.panel.Button(State::kPtz).enabled);
    EXPECT_EQ(rig.panel.StaticText(State::kStaticResolution), Q("704 X 576(D1)"));
    EXPECT_EQ(rig.panel.StaticText(State::kStaticFrameRate), Q(" 5 fps / 1 sec"));

    // Once it shows the video, a notice shows only its own values.
    camera.m_byCaps = 0x80;
    rig.Notice(WM_LIVE_VIDEO_FORMAT, 0x41);
    // With capability byte 0x80 a full refresh would turn a 4001 read-only, so the view staying
    // editable proves that none took place.
    EXPECT_EQ(rig.panel.GetView(), State::View::Editable);
    EXPECT_EQ(rig.panel.StaticText(State::kStaticResolution), Q("352 X 240(CIF)"));
}

// What a choice in the lists or radios sends, and to which device.
TEST(ChannelPanel, ChoicesSendTheSettingsToTheTilesOwnDevice) {
    struct Case {
        const char* what;
        platform::LPARAM format;  // shown first
        // The items are positions in the lists and the radio is 0 or 1; the four fields after them
        // are the codes expected on the wire.
        int resolutionItem, frameRateItem, bitrateItem, radio;
        int resolution, frameRate, bitrate, codec;  // sent
    };
    // The size goes out as its item number, the frame rate as its item but at least 1, the bit
    // rate as its item less one but at least 0, and the codec as the radio plus one. In the last
    // row item 25 sends 25, item 3 sends 2 and radio 1 sends 2.
    const Case cases[] = {
        {"frame rate \"-\" sends 1", 0x4A, 2, 0, 2, 0, 2, 1, 1, 1},
        {"bit rate \"-\" sends 0", 0x4A, 2, 10, 0, 0, 2, 10, 0, 1},
        {"\"Very high\" also sends 0", 0x4A, 2, 10, 1, 0, 2, 10, 0, 1},
        {"\"Very low\" sends 4", 0x4A, 2, 10, 5, 0, 2, 10, 4, 1},
        {"NTSC D1", 0x4A, 0, 30, 3, 1, 0, 30, 2, 2},
        {"PAL HD1 sends size 1", 0xA5, 1, 5, 3, 0, 1, 5, 2, 1},
        {"PAL CIF sends size 2", 0xC5, 2, 25, 3, 1, 2, 25, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        CInfoServer& own = rig.world.Server(0, 7, "8001");
        // The tree's choice and the shown tab are another device.
        rig.world.Server(1, 9, "8002");
        // The tile still belongs to session 0, so a panel that followed the current tab would send
        // to server 9.
        rig.currentTab = 1;
        // Fills the resolution list with the three sizes of the row's standard, from which the
        // item is then chosen.
        rig.Notice(WM_LIVE_VIDEO_FORMAT, c.format);
        rig.panel.ChooseCodec(c.radio);
        rig.panel.ChooseBitrate(c.bitrateItem);
        rig.panel.ChooseFrameRate(c.frameRateItem);
        ASSERT_TRUE(rig.panel.ChooseResolution(c.resolutionItem));
        // Each choice sends all four settings at once, so only the last call holds the whole row.
        ASSERT_EQ(rig.calls.sent.size(), 4u);
        const auto& s = rig.calls.sent.back();
        EXPECT_EQ(s.server, &own);
        EXPECT_EQ(s.channel, 3);
        EXPECT_EQ(s.resolution, c.resolution);
        EXPECT_EQ(s.frameRate, c.frameRate);
        EXPECT_EQ(s.bitrate, c.bitrate);
        EXPECT_EQ(s.codec, c.codec);
    }
}

TEST(ChannelPanel, WithoutAResolutionItemTheTilesLastCodeIsSent) {
    struct Case {
        // The code in the tile's state and the code expected to go out.
        int tileCode, sent;
    };
    // The tile's code through the same mapping as the items: PAL sizes send
    // the size's code of the three, "no size" sends CIF.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {5, 1}, {6, 2}, {7, 2}};
    for (const Case& c : cases) {
        Rig rig;
        rig.world.Server(0, 7, "4001");
        rig.Notice(WM_LIVE_VIDEO_FORMAT, 0x6A);  // code 3: nothing selected
        ASSERT_EQ(rig.panel.ResolutionSelection(), -1);
        // Changed after the notice and without a refresh, so the list stays without a selection
        // and the code has to be read from the tile at the time of sending.
        rig.live.state.m_nResolution = c.tileCode;
        // Any choice will do, since each one sends the resolution as well.
        ASSERT_TRUE(rig.panel.ChooseFrameRate(12));
        EXPECT_EQ(rig.calls.sent.back().resolution, c.sent) << c.tileCode;
    }
}

TEST(ChannelPanel, NothingIsSentWithoutALiveTileOrToAVirtualServer) {
    Rig rig;
    rig.world.Server(0, 7, "8001");
    rig.selectedLive = nullptr;
    // A selected gateway tile does not stand in for the missing live tile.
    rig.selectedGate = &rig.gate;
    EXPECT_FALSE(rig.panel.ChooseFrameRate(5));
    rig.selectedLive = &rig.live;
    rig.selectedGate = nullptr;
    // The server is still in the world's list, so being listed is not enough: the tile's session
    // must have it.
    rig.world.Session(0).m_pServer = nullptr;
    EXPECT_FALSE(rig.panel.ChooseFrameRate(5));
    CInfoServer& virt = rig.world.Server(0, 7, "FF00");
    // The session has a server again, so this refusal comes from the kind of server and not from a
    // missing one.
    virt.m_byType = 1;
    EXPECT_FALSE(rig.panel.ChooseFrameRate(5));
    // Checks the recorded calls too, so that a false result cannot hide a send.
    EXPECT_TRUE(rig.calls.sent.empty());
}

// Which values can be changed, and whether the PTZ and camera-menu buttons
// work, by model and capability byte.
TEST(ChannelPanel, ShowModelMatrix) {
    using V = State::View;
    struct Case {
        std::uint16_t model;
        std::uint8_t caps;
        V view;
        // Whether the PTZ and camera-menu buttons are enabled.
        bool devicePanels;
    };
    // The 2001 and 2002 rows are editable with each byte, the 4001 and 4002 rows here have a byte
    // other than 0 and are read-only. For these models a byte other than 0 turns the two buttons
    // off unless it has bit 0x04: 0x01 does, 0x05 does not. The 8000 and 9000 rows keep the
    // buttons whatever the byte, as 0x8002 with 0x80 shows.
    const Case cases[] = {
        {0x2001, 0x00, V::Editable, true},  {0x2002, 0x01, V::Editable, false},
        {0x2001, 0x05, V::Editable, true},  {0x4001, 0x80, V::ReadOnly, false},
        {0x4002, 0x04, V::ReadOnly, true},  {0x4001, 0x02, V::ReadOnly, false},
        {0x8001, 0x00, V::Mixed, true},     {0x8002, 0x80, V::ReadOnly, true},
        {0x8003, 0x00, V::ReadOnly, true},  {0x9001, 0x00, V::ReadOnly, true},
        {0xFF00, 0x00, V::ReadOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << " caps " << int{c.caps});
        Rig rig;
        // Turns the buttons on beforehand, so that a disabled one is the work of ShowModel.
        rig.panel.EnableControls(true);
        rig.panel.ShowModel(c.model, c.caps);
        EXPECT_EQ(rig.panel.GetView(), c.view);
        EXPECT_EQ(rig.panel.Button(State::kPtz).enabled, c.devicePanels);
        EXPECT_EQ(rig.panel.Button(State::kCameraMenu).enabled, c.devicePanels);
        const bool editable = c.view == V::Editable;
        EXPECT_EQ(rig.panel.IsControlShown(State::kListResolution), editable);
        EXPECT_EQ(rig.panel.IsControlShown(State::kListBitrate), editable);
        EXPECT_EQ(rig.panel.IsControlShown(State::kRadioJpeg), editable);
        EXPECT_EQ(rig.panel.IsControlShown(State::kStaticMode), !editable);
        // The frame rate is the one value that a mixed view lets the user change, so it is checked
        // apart from the others.
        EXPECT_EQ(rig.panel.IsControlShown(State::kListFrameRate), c.view != V::ReadOnly);
        EXPECT_EQ(rig.panel.IsControlShown(State::kStaticFrameRate), c.view == V::ReadOnly);
    }
    // Any other code changes nothing.
    Rig rig;
    rig.panel.ShowModel(0x8001, 0);
    // The byte 0x80 is there to show that it has no effect either when the model is not known.
    rig.panel.ShowModel(0x1234, 0x80);
    EXPECT_EQ(rig.panel.GetView(), V::Mixed);
    EXPECT_TRUE(rig.panel.Button(State::kPtz).enabled);
}

// A refresh takes the tile's values and its server's model from the list.
TEST(ChannelPanel, RefreshShowsTheTileAndItsModel) {
    Rig rig;
    CInfoServer& camera = rig.world.Server(0, 7, "4001");
    // Makes the 4001 read-only and turns off its PTZ button, which the checks below use to see
    // that the model was looked up.
    camera.m_byCaps = 0x80;
    rig.live.state.m_nResolution = 4;
    rig.live.state.m_nFrameRate = 25;
    rig.live.state.m_nBitrate = 1;
    rig.live.state.m_bMpeg4 = 1;
    rig.panel.Refresh();
    EXPECT_EQ(rig.panel.StaticText(State::kStaticResolution), Q("704 X 576(D1)"));
    EXPECT_EQ(rig.panel.StaticText(State::kStaticFrameRate), Q("25 fps / 1 sec"));
    // Bit-rate code 1 is item 2, as the items begin with "-" and "Very high".
    EXPECT_EQ(rig.panel.StaticText(State::kStaticBitrate), Q("High"));
    EXPECT_EQ(rig.panel.StaticText(State::kStaticMode), Q("MPEG"));
    EXPECT_EQ(rig.panel.GetView(), State::View::ReadOnly);
    EXPECT_FALSE(rig.panel.Button(State::kPtz).enabled);
    // The lists are enabled even though the read-only view hides them; the two are kept apart.
    EXPECT_TRUE(rig.panel.ListsEnabled());
    EXPECT_TRUE(rig.panel.Button(State::kSnapshot).enabled);

    // No tile and no gateway: the read-only view, everything off, "-".
    camera.m_byCaps = 0;
    rig.panel.Refresh();
    // Brings the panel to the editable view first, so that the read-only view after the tile is
    // gone is a real change.
    EXPECT_EQ(rig.panel.GetView(), State::View::Editable);
    rig.selectedLive = nullptr;
    rig.panel.Refresh();
    EXPECT_EQ(rig.panel.GetView(), State::View::ReadOnly);
    EXPECT_FALSE(rig.panel.ListsEnabled());
    for (int i = 0; i < State::kButtons; ++i) {
        EXPECT_FALSE(rig.panel.Button(i).enabled) << i;
    }
    // The statics for resolution, frame rate, bit rate and mode, in this order.
    for (int id : {1156, 1158, 1165, 1178}) {
        EXPECT_EQ(rig.panel.StaticText(id), Q("-")) << id;
    }
    // A gateway tile enables the controls but shows no values.
    rig.selectedGate = &rig.gate;
    rig.panel.Refresh();
    EXPECT_TRUE(rig.panel.Button(State::kInfo).enabled);
    // The refresh keeps hold of the gateway tile it found.
    EXPECT_EQ(rig.panel.RememberedGate(), &rig.gate);
    EXPECT_EQ(rig.panel.StaticText(State::kStaticMode), Q("-"));
}

TEST(ChannelPanel, ButtonsShowTheTilesStates) {
    struct Case {
        const char* what;
        // The session's state and its number of tiles shown, which together with the tile's flags
        // decide the looks.
        int sessionState, split;
        bool live, pause, doubleSize, invert, keyFrames, record;
        // expected: normal bitmaps of pause, size, invert, key frames, record
        unsigned pauseBmp, sizeBmp, invertBmp, keyBmp, recordBmp;
        // Which buttons are enabled, in contrast to the bitmap numbers above, which show whether a
        // function is on.
        bool infoOn, sizeOn, keyOn, recordOn, ptzOn;
    };
    // Each function that is on has the bitmap number one above its off number, such as 469 and 470
    // for pause. Double size is enabled when the split is above 1 or when it is already on. The
    // played file has key frames and record set but shows 515 and 471, because these two count
    // only for a live tile, while its pause does show. Record, PTZ and camera menu follow the live
    // flag, and info is off only in session state 6.
    const Case cases[] = {
        {"all off", 1, 4, true, false, false, false, false, false, 469, 249, 467, 515, 471, true,
         true, true, true, true},
        {"all on", 1, 4, true, true, true, true, true, true, 470, 250, 468, 516, 472, true, true,
         true, true, true},
        {"one tile shown: no double size", 1, 1, true, false, false, false, false, false, 469, 249,
         467, 515, 471, true, false, true, true, true},
        {"double size stays to undo", 1, 1, true, false, true, false, false, false, 469, 250, 467,
         515, 471, true, true, true, true, true},
        {"a played file", 6, 4, false, true, false, false, true, true, 470, 249, 467, 515, 471,
         false, true, false, false, false},
        {"a recording played back", 4, 4, false, false, false, true, false, false, 469, 249, 468,
         515, 471, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // No server is made here, so no model has a say in the buttons and the looks come from
        // session and tile alone.
        rig.world.Session(0).m_byState = static_cast<std::uint8_t>(c.sessionState);
        rig.world.Session(0).m_bySplit = static_cast<std::uint8_t>(c.split);
        CLiveTileState& s = rig.live.state;
        s.m_bLive = c.live ? 1 : 0;
        s.m_bPause = c.pause ? 1 : 0;
        s.m_bDoubleSize = c.doubleSize ? 1 : 0;
        s.m_bIFrameOnly = c.keyFrames ? 1 : 0;
        s.m_bRecordOn = c.record ? 1 : 0;
        // The inversion is asked of the tile itself and is not a field of its state.
        rig.live.inverted = c.invert;
        rig.panel.Refresh();
        EXPECT_EQ(rig.panel.Button(State::kPause).normal, c.pauseBmp);
        EXPECT_EQ(rig.panel.Button(State::kDoubleSize).normal, c.sizeBmp);
        EXPECT_EQ(rig.panel.Button(State::kInvert).normal, c.invertBmp);
        EXPECT_EQ(rig.panel.Button(State::kKeyFrames).normal, c.keyBmp);
        EXPECT_EQ(rig.panel.Button(State::kRecord).normal, c.recordBmp);
        EXPECT_EQ(rig.panel.Button(State::kInfo).enabled, c.infoOn);
        EXPECT_EQ(rig.panel.Button(State::kDoubleSize).enabled, c.sizeOn);
        EXPECT_EQ(rig.panel.Button(State::kRecord).enabled, c.recordOn);
        EXPECT_EQ(rig.panel.Button(State::kPtz).enabled, c.ptzOn);
        EXPECT_EQ(rig.panel.Button(State::kCameraMenu).enabled, c.ptzOn);
        // The codec decides the key-frames button last (MPEG-4 here).
        EXPECT_TRUE(rig.panel.Button(State::kKeyFrames).enabled);
        (void)c.keyOn;
    }
}

TEST(ChannelPanel, FirstLookAndListTexts) {
    // The rig has only run Init, with no refresh and no notice, so this is what the panel holds
    // before any tile is shown.
    Rig rig;
    const QStringList rates = State::FrameRateItems();
    ASSERT_EQ(rates.size(), 31);
    EXPECT_EQ(rates.at(0), Q("-"));
    EXPECT_EQ(rates.at(1), Q(" 1 fps / 1 sec"));
    // Rates below 10 are padded with a space to two places, so that the texts line up; the
    // position in the list equals the rate.
    EXPECT_EQ(rates.at(9), Q(" 9 fps / 1 sec"));
    EXPECT_EQ(rates.at(10), Q("10 fps / 1 sec"));
    EXPECT_EQ(rates.at(30), Q("30 fps / 1 sec"));
    EXPECT_EQ(State::BitrateItems().join(u'|'), Q("-|Very high|High|Middle|Low|Very low"));
    EXPECT_EQ(State::InitialResolutionItems().join(u'|'),
              Q("704 X 480(D1)|704 X 240(HD1)|352 X 240(CIF)|-|704 X 576(D1)|704 X 288(HD1)|"
                "352 X 288(CIF)"));
    // Position 3 is the "-" in the middle of the seven sizes, whereas the other two lists have
    // theirs at 0.
    EXPECT_EQ(rig.panel.ResolutionSelection(), 3);
    EXPECT_EQ(rig.panel.FrameRateSelection(), 0);
    EXPECT_EQ(rig.panel.BitrateSelection(), 0);
    EXPECT_EQ(rig.panel.GetView(), State::View::ReadOnly);
    EXPECT_FALSE(rig.panel.ListsEnabled());
    EXPECT_EQ(rig.panel.PalFlag(), 0);
}
