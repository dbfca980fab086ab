// The device information and disk space tooltips: golden mark-up, the
// escaping of device texts, thousands grouping, and where they point.
#include "channels/channel_fakes.h"
#include "uictrl/markup/TipMarkupParser.h"
#include "viewer/channels/CChannelActions.h"
#include "viewer/channels/ChannelTooltips.h"

#include <gtest/gtest.h>

using channeltest::FakeTile;
using channeltest::World;

namespace {

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

// UI texts by number, so the mark-up shows where each went.
QString Text(int n) {
    return QStringLiteral("T%1").arg(n);
}

// Expected after each heading in the mark-up below: a coloured rule across the full width, then a
// line break.
const char* const kRule = "<ct=0x00AA00><hr=100%></ct><br>";

std::string Str(const QString& s) {
    return s.toStdString();
}

}  // namespace

TEST(ChannelTooltips, MegabytesAreGroupedByThousands) {
    struct Case {
        std::uint64_t mb;
        const char* text;
    };
    // The leading group is padded with spaces to three characters, so 7 gives two spaces and "7",
    // and 20480 gives " 20,480". Grouping starts above 1000: 1000 stays "1000" and 1001 becomes "
    // 1,001".
    const Case cases[] = {
        {0, "  0 MB"},
        {7, "  7 MB"},
        {999, "999 MB"},
        {1000, "1000 MB"},
        {1001, "  1,001 MB"},
        {20480, " 20,480 MB"},
        {999999, "999,999 MB"},
        {2000000, "  2,000,000 MB"},
        {123456789012ULL, "123,456,789,012 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Str(kxchannels::FormatMegabytes(c.mb)), c.text) << c.mb;
    }
}

TEST(ChannelTooltips, DiskSpaceMarkup) {
    constexpr std::uint64_t kMb = 1 << 20;
    struct Case {
        std::uint64_t totalMb, freeMb;
        const char* total;
        const char* used;
        const char* free;
        int share;
    };
    const Case cases[] = {
        {1000, 1000, "1000 MB", "  0 MB", "1000 MB", 100},
        {1001, 1, "  1,001 MB", "1000 MB", "  1 MB", 0},
        {2000000, 500000, "  2,000,000 MB", "  1,500,000 MB", "500,000 MB", 25},
        // free x 100 does not fit 32 bits here.
        {30000000, 25000000, " 30,000,000 MB", "  5,000,000 MB", " 25,000,000 MB", 83},
        // A disk that could not be asked.
        {0, 0, "  0 MB", "  0 MB", "  0 MB", 0},
    };
    for (const Case& c : cases) {
        kxchannels::DiskInfo disk;
        disk.recordFolder = Q("/srv/kx<rec>/Record");
        disk.drive = Q("/srv");
        disk.totalBytes = c.totalMb * kMb;
        // The extra 12345 bytes are less than a megabyte and must vanish in every figure. Used
        // space is therefore the difference of whole megabytes: 1001 - 1 gives 1000, where a
        // difference in bytes would round down to 999. In the first row free even exceeds total by
        // these bytes, and used must still be 0.
        disk.freeBytes = c.freeMb * kMb + 12345;
        const QString m = kxchannels::DiskSpaceMarkup(disk, Text);
        // Only the opening bracket of the folder is doubled, because a single one would start a
        // tag. The share is cut, not rounded up: 25 of 30 million is 83.3 and prints 83, and a
        // total of 0 must give 0 without a division.
        const std::string want =
            std::string("<b><ct=0xFF00FF><al_l>T88</b><br>") + kRule +
            "/srv/kx<<rec>/Record<br><br><br>" + "<b><ct=0xFF00FF><al_l>(/srv) T89</b><br>" +
            kRule + "T90 : <t><t><t>" + c.total + "<br><br>" + "T91 : <t><t>" + c.used + "<br>" +
            "T92 : <t>" + c.free + "<t>(" + std::to_string(c.share) + " %)<br>";
        EXPECT_EQ(Str(m), want) << c.totalMb;
    }
}

TEST(ChannelTooltips, ModelNames) {
    // Codes outside the table give an empty name, also 0x8004, which directly follows a known one.
    const std::pair<std::uint16_t, const char*> names[] = {
        {0x2001, "BHQ-110"},
        {0x2002, "BHQ-410"},
        {0x4001, "TPK-230"},
        {0x4002, "TPK-340"},
        {0x8001, "MXL-2730"},
        {0x8002, "MXL-2720"},
        {0x8003, "MXL-480"},
        {0x9001, "MXL-2710"},
        {0xFF00, "Virtual"},
        {0x8004, ""},
        {0, ""},
    };
    for (const auto& [model, name] : names) {
        EXPECT_EQ(Str(kxchannels::ModelName(model)), name) << model;
    }
}

TEST(ChannelTooltips, DeviceInfoAnchor) {
    struct Case {
        QRect tile;
        int height, split;
        bool doubleSize;
        QPoint at;
    };
    // The centre is left + width / 2, which for the first tile is 14 + 100 = 114; QRect::center()
    // would give 113. The drop divides the height by the split and then by the split plus 2, in
    // integers: 1024 / 3 = 341, 341 / 5 = 68. Double size divides by the split twice and adds 50.
    const Case cases[] = {
        // Centre (114, 90); 768 / 4 / 6 = 32 lower.
        {QRect(14, 17, 200, 147), 768, 4, false, QPoint(114, 122)},
        // Double size: 50 + 768 / 4 / 4.
        {QRect(14, 17, 200, 147), 768, 4, true, QPoint(114, 188)},
        {QRect(14, 17, 779, 590), 768, 1, false, QPoint(403, 568)},
        {QRect(100, 100, 10, 10), 1024, 3, false, QPoint(105, 105 + 68)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kxchannels::DeviceInfoAnchor(c.tile, c.height, c.split, c.doubleSize), c.at);
    }
}

namespace {

// Wires the actions to fake tiles and a fake world. The hooks capture this rig, so it has to stay
// where it was built, and actions is declared last so that it is destroyed before what its hooks
// read.
struct InfoRig {
    InfoRig() {
        CChannelActions::Hooks h;
        // Read at the time of the call, so a test can swap the selected tile after the rig is
        // built.
        h.selectedLive = [this] { return selectedLive; };
        h.selectedGate = [this] { return selectedGate; };
        h.currentSession = [this] { return &world.Session(0); };
        h.servers = [this] { return world.List(); };
        h.groupName = [](const CInfoServer& s) {
            return s.m_nIndex == 7 ? Q("Lobby & <Hall>") : Q("Plant");
        };
        h.text = Text;
        h.screenHeight = [] { return 768; };
        actions = std::make_unique<CChannelActions>(std::move(h), nullptr);
        live.name = Q("Door <1>");
        // The two numbers differ on purpose: a plain DVR's heading prints the channel, 3, and a
        // virtual server's heading prints the place, 5.
        live.state.m_nChannel = 3;
        live.state.m_nPlaceIndex = 5;
    }
    World world;
    FakeTile live{true};
    FakeTile gate{false};
    IChannelTile* selectedLive = &live;
    IChannelTile* selectedGate = nullptr;
    std::unique_ptr<CChannelActions> actions;
};

}  // namespace

TEST(ChannelTooltips, DeviceInfoOfADvrChannelEscapesDeviceTexts) {
    InfoRig rig;
    // Index 7 selects the group name with special characters. The %1 in the name must survive: if
    // the text were filled in by chained QString::arg calls, a later one could replace it.
    CInfoServer& dvr = rig.world.Server(0, 7, "8001", "Gate<3> %1");
    dvr.m_strMemo = Q("line one\nback <door>");
    dvr.m_nPort = 9100;
    QPoint at;
    const QString m = rig.actions->DeviceInfoText(&at);
    // The line break in the memo becomes a space, so the memo stays on one line, and the ampersand
    // passes through unchanged.
    const std::string want = std::string("<b><ct=0xFF00FF><al_l>T85<t>: 3 (Door <<1>)</b><br>") +
                             kRule + "T86<t>: Lobby & <<Hall><br>" + "T87<t>: Gate<<3> %1<br><br>" +
                             "<b><ct=0xFF00FF><al_l>T84</b><br>" + kRule +
                             "Address : 127.0.0.1<br>Port : 9100<br>Model : MXL-2730<br>" +
                             "Memo : line one back <<door><br>";
    EXPECT_EQ(Str(m), want);
    EXPECT_EQ(at, QPoint(110, 122));
    // The parser shows the names as text: no tag from a device.
    const QString shown = [&] {
        QString s;
        // Joining the text of the parsed items undoes the escaping, which shows that a doubled
        // bracket comes back as one.
        for (const auto& item : tipmarkup::TipMarkupParser::Parse(m)) {
            s += item.text;
        }
        return s;
    }();
    EXPECT_TRUE(shown.contains(Q("Door <1>")));
    EXPECT_TRUE(shown.contains(Q("Gate<3> %1")));
}

TEST(ChannelTooltips, DeviceInfoOfAVirtualChannelNamesTheRealServer) {
    InfoRig rig;
    CInfoServer& virt = rig.world.Server(0, 20, "FF00", "Virtual one");
    virt.m_byType = 1;
    CInfoServer& real = rig.world.Server(-1, 7, "8003", "Real <DVR>");
    real.m_strIP = Q("127.0.0.9");
    real.m_strMemo = Q("roof");
    CServerSession& s = rig.world.Session(0);
    // Place 5 of the selected tile is slot 4 here, counted from 0. The slot leads by index 7 to
    // the real server, and its real channel 11 is printed as 12.
    s.ChannelServer(4)->m_nIndex = 7;
    s.m_nRealChannel[4] = 11;
    const QString m = rig.actions->DeviceInfoText(nullptr);
    // The upper part describes the virtual server and the lower part the real one, so the model
    // comes from 8003 and not from FF00. The null argument above shows that the anchor is
    // optional.
    const std::string want = std::string("<b><ct=0xFF00FF><al_l>T85<t>: 5 (Door <<1>)</b><br>") +
                             kRule + "T86<t>: Plant<br>" + "T87<t>: Virtual one<br><br>" +
                             "<b><ct=0xFF00FF><al_l>T84</b><br>" + kRule +
                             "T87<t>: Real <<DVR><br>Address<t>: 127.0.0.9<br>" +
                             "Channel<t>: 12<br>Model<t>: MXL-480<br>Memo<t>: roof<br>";
    EXPECT_EQ(Str(m), want);
}

TEST(ChannelTooltips, DeviceInfoOfAGatewayAndWithoutATile) {
    InfoRig rig;
    rig.world.Server(0, 30, "9001", "Gateway");
    rig.selectedLive = nullptr;
    rig.selectedGate = &rig.gate;
    QPoint at;
    // With no live tile selected the gateway tile is used; its heading carries neither a channel
    // number nor a name.
    const QString m = rig.actions->DeviceInfoText(&at);
    EXPECT_TRUE(m.startsWith(Q("<b><ct=0xFF00FF><al_l>T85</b><br>"))) << Str(m);
    // An empty memo keeps its line.
    EXPECT_TRUE(m.endsWith(Q("Model : MXL-2710<br>Memo : <br>"))) << Str(m);
    rig.selectedGate = nullptr;
    EXPECT_TRUE(rig.actions->DeviceInfoText(&at).isEmpty());
}
