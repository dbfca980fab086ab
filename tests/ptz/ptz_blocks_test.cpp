// The PTZ blocks by key, mode and speed, the camera menu's routing, and the
// steering that keeps a held move's stop on the camera that moved.
#include "tests/ptz/device_calls_fake.h"
#include "viewer/ptz/CCameraSteering.h"
#include "viewer/ptz/CameraKeys.h"
#include "viewer/ptz/PtzCommand.h"

#include <gtest/gtest.h>

namespace {

// Checks PTZ control without a device, from the 12-byte blocks and the camera menu's choice of
// call up to the steering that joins them to a selected camera. Blocks are compared as 24 hex
// digits. The steering tests change the selection and channel between calls; the steering asks for
// both through a callback, and the recorded lines show which server and channel each call reached.
// A built block has 00 in byte 0, and the steering puts the channel there.
std::string HexOf(const PtzBlock& b) {
    return RecordingDeviceCalls::Hex(b.data(), b.size());
}

struct MoveCase {
    int key;
    PtzMode mode;
    int speed;
    const char* hex;  // empty: no block
};

TEST(PtzBlocks, MoveBlockByKeyModeAndSpeed) {
    const PtzMode pt = PtzMode::PanTilt;
    const PtzMode zf = PtzMode::ZoomFocus;
    // Counting bytes from 0, byte 3 holds left or right (04, 02), byte 4 up or down (08, 10), and
    // bytes 5 and 6 the sideways and vertical speeds. A diagonal fills both pairs: up-left at
    // speed 6 is 04 08 40 40. Zoom and focus change byte 2 instead and carry their speed in byte
    // 4.
    const MoveCase cases[] = {
        {kPtzKeyUp, pt, 3,
         "000002000800"
         "1b0000fdff3f"},
        {kPtzKeyDown, pt, 1,
         "000002001000"
         "080000fdff3f"},
        {kPtzKeyRight, pt, 2,
         "000002020010"
         "000000fdff3f"},
        {kPtzKeyLeft, pt, 4,
         "000002040028"
         "000000fdff3f"},
        {kPtzKeyUpLeft, pt, 6,
         "000002040840"
         "400000fdff3f"},
        {kPtzKeyUpRight, pt, 5,
         "000002020834"
         "340000fdff3f"},
        {kPtzKeyDownLeft, pt, 1,
         "000002041008"
         "080000fdff3f"},
        {kPtzKeyDownRight, pt, 3,
         "00000202101b"
         "1b0000fdff3f"},
        {kPtzKeyZoomIn, zf, 4,
         "000033000800"
         "000000fdff3f"},
        {kPtzKeyZoomOut, zf, 1,
         "000034000200"
         "000000fdff3f"},
        {kPtzKeyFocusPlus, zf, 2,
         "000036004000"
         "000000fdff3f"},
        {kPtzKeyFocusMinus, zf, 4,
         "000035008000"
         "000000fdff3f"},
        // A speed outside the table leaves the speed bytes 0.
        {kPtzKeyUp, pt, 7,
         "000002000800"
         "000000fdff3f"},
        {kPtzKeyZoomIn, zf, 5,
         "000033000000"
         "000000fdff3f"},
        {kPtzKeyUp, pt, 0,
         "000002000800"
         "000000fdff3f"},
        // Keys hidden in the mode, and keys that move nothing.
        {kPtzKeyUp, zf, 3, ""},
        {kPtzKeyZoomIn, pt, 3, ""},
        {1663, pt, 3, ""},
        {1669, pt, 3, ""},
        {1671, zf, 3, ""},
        {1003, pt, 3, ""},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " speed " << c.speed);
        const std::optional<PtzBlock> b = PtzMoveBlock(c.key, c.mode, c.speed);
        if (c.hex[0] == '\0') {
            EXPECT_FALSE(b.has_value());
        } else {
            // An assertion that ends the test is needed here, since reading an empty optional is
            // undefined.
            ASSERT_TRUE(b.has_value());
            EXPECT_EQ(HexOf(*b), c.hex);
        }
    }
    EXPECT_EQ(HexOf(PtzStopBlock()), "000001000000000000fdff3f");
    // The preset number goes into byte 3 as it is, counted from 1: 12 gives 0c and 64 gives 40.
    EXPECT_EQ(HexOf(PtzPresetBlock(12)), "00000f0c0000000000fdff3f");
    EXPECT_EQ(HexOf(PtzPresetBlock(64)), "00000f400000000000fdff3f");
}

TEST(CameraKeys, RouteByModel) {
    // The rows sit on both sides of each range's ends: 0x4002 still has a route and 0x4003 has
    // none, 0x8003 has one and 0x8004 has none.
    const struct {
        std::uint16_t model;
        CameraKeyRoute route;
    } cases[] = {
        {0x4001, CameraKeyRoute::CamCtrl}, {0x4002, CameraKeyRoute::CamCtrl},
        {0x4003, CameraKeyRoute::None},    {0x4000, CameraKeyRoute::None},
        {0x2001, CameraKeyRoute::OsdCtrl}, {0x2002, CameraKeyRoute::OsdCtrl},
        {0x2003, CameraKeyRoute::None},    {0x8000, CameraKeyRoute::None},
        {0x8001, CameraKeyRoute::OsdCtrl}, {0x8003, CameraKeyRoute::OsdCtrl},
        {0x8004, CameraKeyRoute::None},    {0x0000, CameraKeyRoute::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RouteCameraKey(c.model), c.route) << std::hex << c.model;
    }
    // Numbers next to the menu's keys must give null and not a neighbour's values.
    EXPECT_EQ(FindCameraKey(2600), nullptr);
    EXPECT_EQ(FindCameraKey(2609), nullptr);
}

// Four servers whose models take different routes, and a selection that each test sets by plain
// assignment.
class SteeringTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpServer(dvr, "dvr", "8002");
        SetUpServer(cam, "cam", "4001");
        SetUpServer(gate, "gate", "0000");
        SetUpServer(other, "other", "8001");
    }
    CCameraSteering Make() {
        // The lambda reads selected and channel at the time of each call, so a test can change
        // them after Make. It holds this, so the steering must not outlive the fixture. An empty
        // result means that nothing is selected.
        return CCameraSteering(calls, [this]() -> std::optional<SteeringTarget> {
            if (selected == nullptr) {
                return std::nullopt;
            }
            return SteeringTarget{selected, channel};
        });
    }

    RecordingDeviceCalls calls;
    CInfoServer dvr, cam, gate, other;
    CInfoServer* selected = nullptr;
    int channel = 1;
};

TEST_F(SteeringTest, CameraKeysGoByTheSelectedTilesModel) {
    CCameraSteering s = Make();
    const CameraKeyValues* up = FindCameraKey(kCamKeyUp);
    selected = &dvr;
    channel = 3;
    // The OSD call counts channels from 0, so channel 3 is recorded as 2, while the CAM call below
    // keeps channel 1 as 1.
    s.SendCameraKey(up->on, up->b1, up->b2, up->b3, up->b4, up->c1, up->c2);
    selected = &cam;
    channel = 1;
    s.SendCameraKey(up->on, up->b1, up->b2, up->b3, up->b4, up->c1, up->c2);
    selected = &gate;
    // Model 0000 has no route, so this key leaves no line.
    s.SendCameraKey(up->on, up->b1, up->b2, up->b3, up->b4, up->c1, up->c2);
    selected = &dvr;
    channel = 16;
    s.CloseDeviceMenu();
    selected = nullptr;
    // With nothing selected the close request is dropped, which is why the last expected line is
    // the one for channel 16, sent as 15.
    s.CloseDeviceMenu();
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr OSD 2 12 6", "cam CAM 1 1 160 2 0 0",
                                                     "dvr OSD 15 9 0"}));
}

TEST_F(SteeringTest, TheStopOfAHeldMoveGoesWhereTheMoveWent) {
    CCameraSteering s = Make();
    selected = &dvr;
    channel = 5;
    s.SendPtzCommand(*PtzMoveBlock(kPtzKeyUp, PtzMode::PanTilt, 3));
    EXPECT_TRUE(s.HasHeldMove());
    // The selection moves to another device while the key is held.
    selected = &other;
    channel = 2;
    // The stop must reach dvr on channel 5, where the move went. Sent to the new selection, it
    // would leave the first camera turning.
    s.SendPtzCommand(PtzStopBlock());
    EXPECT_FALSE(s.HasHeldMove());
    // A second stop with nothing held goes to the selection.
    s.SendPtzCommand(PtzStopBlock());
    // A tab change while held: the main window stops the held move.
    s.SendPtzCommand(*PtzMoveBlock(kPtzKeyLeft, PtzMode::PanTilt, 1));
    selected = nullptr;
    // The stop still reaches other on channel 2 although nothing is selected, because the held
    // move keeps its own server and channel. The second call finds nothing held and sends nothing,
    // unlike a stop block, which then goes to the selection.
    s.StopHeldMove();
    s.StopHeldMove();
    // A preset is not a move that waits for a stop.
    selected = &dvr;
    // Only the low byte of the channel fits in the block: 0x112 is sent as 12 hex.
    channel = 0x112;
    s.SendPtzCommand(PtzPresetBlock(12));
    EXPECT_FALSE(s.HasHeldMove());
    selected = nullptr;
    // A move with no selection is dropped, so the preset's line stays the last one.
    s.SendPtzCommand(*PtzMoveBlock(kPtzKeyUp, PtzMode::PanTilt, 3));
    EXPECT_EQ(calls.lines, (std::vector<std::string>{
                               "dvr PTZ 0500020008001b0000fdff3f",
                               "dvr PTZ 050001000000000000fdff3f",
                               "other PTZ 020001000000000000fdff3f",
                               "other PTZ 020002040008000000fdff3f",
                               "other PTZ 020001000000000000fdff3f",
                               "dvr PTZ 12000f0c0000000000fdff3f",
                           }));
}

TEST_F(SteeringTest, AForgottenServerGetsNoStop) {
    CCameraSteering s = Make();
    selected = &cam;
    s.SendPtzCommand(*PtzMoveBlock(kPtzKeyDown, PtzMode::PanTilt, 2));
    // Forgetting a server that is not the one moving must leave the held move alone.
    s.ForgetServer(&dvr);
    EXPECT_TRUE(s.HasHeldMove());
    s.ForgetServer(&cam);
    EXPECT_FALSE(s.HasHeldMove());
    // The held move was dropped with its server, so no call is made through a pointer to a server
    // that may be gone. The single line is the move itself.
    s.StopHeldMove();
    EXPECT_EQ(calls.lines.size(), 1u);
}

}  // namespace
