// The PTZ panel and the camera menu on screen (offscreen): keys pressed and
// released with the mouse, their blocks and keys as the device gets them
// through the main window's steering, the lock after a stop, the stops that
// come without a release, and the camera menu's routing by model.
#include "tests/ptz/device_calls_fake.h"
#include "uictrl/CSkinButton.h"
#include "viewer/ptz/CCameraMenuDlg.h"
#include "viewer/ptz/CCameraSteering.h"
#include "viewer/ptz/CPtzPanelDlg.h"
#include "viewer/ptz/IPtzPanelOwner.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the real panel and camera menu with mouse and key events and compares what comes out at
// the recorded device calls. The dialogs speak to an owner interface; this one hands blocks and
// menu keys to a real steering object and notes channel actions as "action/flag" text. The
// steering asks the fixture for the selected server and channel, then calls the recorder, so each
// check covers the whole path from widget to call. After a stop the panel ignores presses for a
// while, and a test that wants to move again must first wait for that lock to clear.
class FakeOwner final : public IPtzPanelOwner {
public:
    explicit FakeOwner(CCameraSteering& steering) : m_steering(steering) {}
    void SendPtzCommand(const PtzBlock& block) override { m_steering.SendPtzCommand(block); }
    void SendCameraKey(bool on, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                       std::uint8_t c1, std::uint8_t c2) override {
        m_steering.SendCameraKey(on, b1, b2, b3, b4, c1, c2);
    }
    void ChannelAction(int action, int flag) override {
        actions.push_back(std::to_string(action) + "/" + std::to_string(flag));
    }
    std::vector<std::string> actions;

private:
    CCameraSteering& m_steering;
};

class PanelTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpServer(dvr, "dvr", "8002");
        SetUpServer(cam, "cam", "4001");
        SetUpServer(gate, "gate", "0000");
    }

    // The button stays down until LetGo, so a test can change the selection, hide the panel or
    // take the grab away in between. The point (5, 5) lies inside even a small key such as the 18
    // by 22 one.
    void Hold(CPtzPanelDlg& panel, int id) {
        QTest::mousePress(panel.Key(id), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void LetGo(CPtzPanelDlg& panel, int id) {
        QTest::mouseRelease(panel.Key(id), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }
    // The event loop runs until done, for at most 30 s; whether it came.
    static bool WaitUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        // The condition is asked first, so one that already holds returns without running any
        // events.
        while (!done() && t.elapsed() < 30000) {
            // Qt timers fire while events are processed; merely sleeping here would not let them
            // run.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }
    static void Shot(QWidget& w, const char* name) {
        const QByteArray dir = qgetenv("KX_SHOT_DIR");
        // Pictures are saved just when the environment names a folder. The result of the save is
        // not checked, so a failed picture does not fail the test.
        if (!dir.isEmpty()) {
            w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
        }
    }

    CInfoServer dvr, cam, gate;
    CInfoServer* selected = &dvr;
    int channel = 1;
    // The order of these three members matters: the steering is built on calls and the owner on
    // the steering, and they are destroyed in reverse.
    RecordingDeviceCalls calls;
    // The target is looked up at each request, so assigning selected or channel in a test takes
    // effect at once, even with the panel already open.
    CCameraSteering steering{calls, [this]() -> std::optional<SteeringTarget> {
                                 if (selected == nullptr)
                                     return std::nullopt;
                                 return SteeringTarget{selected, channel};
                             }};
    FakeOwner owner{steering};
};

TEST_F(PanelTest, StartsInPanTiltModeAtSpeedThreeWithSixtyFourPresets) {
    CPtzPanelDlg panel(&owner);
    panel.show();
    EXPECT_EQ(panel.objectName(), "dlg_134");
    EXPECT_EQ(panel.m_nPtzSpeed, 3);
    EXPECT_EQ(panel.Mode(), PtzMode::PanTilt);
    // The speed keys run from 1663 to 1668 for speeds 1 to 6, so 1665 is the one lit at speed 3.
    EXPECT_TRUE(panel.Key(1665)->property("lit").toBool());
    // Keys 1651 to 1658 give directions and 1659 to 1662 zoom and focus; each mode shows one group
    // and hides the other.
    for (int id = 1651; id <= 1658; ++id)
        EXPECT_TRUE(panel.Key(id)->isVisible()) << id;
    for (int id = 1659; id <= 1662; ++id)
        EXPECT_FALSE(panel.Key(id)->isVisible()) << id;
    EXPECT_EQ(panel.Key(1651)->geometry(), QRect(76, 20, 40, 28));
    EXPECT_EQ(panel.Key(1668)->geometry(), QRect(158, 180, 18, 22));
    QComboBox* presets = panel.findChild<QComboBox*>("ctl_1003");
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->count(), 64);
    EXPECT_EQ(presets->currentIndex(), -1);
    EXPECT_EQ(presets->itemText(63), "Preset 64");
    // The item data holds the preset number counted from 1, so index 11 stands for preset 12.
    EXPECT_EQ(presets->itemData(11).toInt(), 12);
    EXPECT_TRUE(panel.Key(1671)->toolTip().isEmpty());
    Shot(panel, "dlg_134_pan_tilt.png");
}

TEST_F(PanelTest, HoldAndLetGoWithTheLockThatFollows) {
    CPtzPanelDlg panel(&owner);
    panel.show();
    channel = 3;
    Hold(panel, 1651);
    EXPECT_EQ(panel.m_bMoving, 1);
    LetGo(panel, 1651);
    // Letting go sends the stop and starts the lock.
    EXPECT_EQ(panel.m_bPressLock, 1);
    Hold(panel, 1652);  // within 500 ms of letting go: nothing
    LetGo(panel, 1652);
    // Without this wait the next press would fall inside the lock and the last two expected lines
    // would be missing.
    EXPECT_TRUE(WaitUntil([&] { return panel.m_bPressLock == 0; }));
    // Speed 6, then up-left.
    Click(panel.Key(1668));
    Hold(panel, 1655);
    LetGo(panel, 1655);
    // The speed shows in the blocks: 1b for the first move at speed 3, and 40 40 for the diagonal
    // at speed 6. Key 1652 left no line for its press or its release.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{
                               "dvr PTZ 0300020008001b0000fdff3f",
                               "dvr PTZ 030001000000000000fdff3f",
                               "dvr PTZ 030002040840400000fdff3f",
                               "dvr PTZ 030001000000000000fdff3f",
                           }));
}

TEST_F(PanelTest, ZoomFocusModeDemotesSpeedsFiveAndSix) {
    CPtzPanelDlg panel(&owner);
    panel.show();
    Click(panel.Key(1668));
    EXPECT_EQ(panel.m_nPtzSpeed, 6);
    Click(panel.Key(1670));
    EXPECT_EQ(panel.Mode(), PtzMode::ZoomFocus);
    // Zoom and focus have speeds up to 4. A speed of 6 carried over would leave the block's speed
    // byte 0, so the change of mode lowers it.
    EXPECT_EQ(panel.m_nPtzSpeed, 4);
    EXPECT_TRUE(panel.Key(1666)->property("lit").toBool());
    EXPECT_FALSE(panel.Key(1668)->property("lit").toBool());
    EXPECT_FALSE(panel.Key(1667)->isEnabled());
    EXPECT_FALSE(panel.Key(1668)->isEnabled());
    for (int id = 1659; id <= 1662; ++id)
        EXPECT_TRUE(panel.Key(id)->isVisible()) << id;
    for (int id = 1651; id <= 1658; ++id)
        EXPECT_FALSE(panel.Key(id)->isVisible()) << id;
    Shot(panel, "dlg_134_zoom_focus.png");
    Hold(panel, 1659);
    LetGo(panel, 1659);
    Click(panel.Key(1669));
    // Going back enables the two fast keys again but does not bring back speed 6.
    EXPECT_EQ(panel.m_nPtzSpeed, 4);
    EXPECT_TRUE(panel.Key(1668)->isEnabled());
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr PTZ 010033000800000000fdff3f",
                                                     "dvr PTZ 010001000000000000fdff3f"}));
}

TEST_F(PanelTest, PresetSpeedCloseAndSwallowedKeys) {
    CPtzPanelDlg panel(&owner);
    panel.show();
    channel = 2;
    // The signal is emitted directly, without opening the list. Index 11 leads to preset 12, seen
    // as 0c in the block.
    emit panel.Presets()->activated(11);
    Click(panel.Key(1663));
    // This key only reports action 4 to the owner; the panel does not hide itself, as the
    // visibility check below shows.
    Click(panel.Key(1671));
    // Escape closes a QDialog by default, so the panel has to swallow it.
    QTest::keyClick(&panel, Qt::Key_Escape);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.m_nPtzSpeed, 1);
    EXPECT_EQ(owner.actions, (std::vector<std::string>{"4/0"}));
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr PTZ 02000f0c0000000000fdff3f"}));
}

TEST_F(PanelTest, AHeldKeyStopsOnHideAndOnALostGrabAtTheCameraThatMoved) {
    CPtzPanelDlg panel(&owner);
    panel.show();
    channel = 4;
    Hold(panel, 1654);
    selected = &cam;  // the selection changes while the key is held
    // Hiding the panel must send the stop itself, since the release may never arrive. It goes to
    // dvr, where the move began, and not to the newly selected cam.
    panel.hide();
    EXPECT_EQ(panel.m_bMoving, 0);
    panel.show();
    // A stop caused by hiding starts the lock too, so the second move has to wait for it.
    ASSERT_TRUE(WaitUntil([&] { return panel.m_bPressLock == 0; }));
    Hold(panel, 1653);
    QEvent ungrab(QEvent::UngrabMouse);
    // Sending the event by hand stands in for a lost grab. sendEvent delivers it before returning,
    // so the stop is already recorded when the release follows.
    QCoreApplication::sendEvent(panel.Key(1653), &ungrab);
    LetGo(panel, 1653);  // the late release sends nothing more
    EXPECT_EQ(calls.lines, (std::vector<std::string>{
                               "dvr PTZ 04000202001b000000fdff3f",
                               "dvr PTZ 040001000000000000fdff3f",
                               "cam PTZ 04000204001b000000fdff3f",
                               "cam PTZ 040001000000000000fdff3f",
                           }));
}

TEST_F(PanelTest, CameraMenuKeysGoByModelAndCloseSwapsThePanelBack) {
    CCameraMenuDlg menu(&owner);
    menu.show();
    EXPECT_EQ(menu.objectName(), "dlg_395");
    EXPECT_EQ(menu.Key(2608)->geometry(), QRect(31, 177, 32, 32));
    Shot(menu, "dlg_395.png");
    selected = &dvr;
    channel = 3;
    Click(menu.Key(2602));
    selected = &cam;
    channel = 1;
    Click(menu.Key(2602));
    selected = &gate;
    // Model 0000 has no menu route, so this click leaves no line between those of cam and the
    // opened menu.
    Click(menu.Key(2602));
    selected = &dvr;
    channel = 3;
    // Opening sends 6, and the three clicks after it send 7, 8 and 9 in turn. Each goes out with
    // channel 3 written as 2.
    menu.OpenDeviceMenu();
    Click(menu.Key(2606));
    Click(menu.Key(2607));
    Click(menu.Key(2601));
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(calls.lines, (std::vector<std::string>{
                               "dvr OSD 2 12 6",
                               "cam CAM 1 1 160 2 0 0",
                               "dvr OSD 2 6 0",
                               "dvr OSD 2 7 0",
                               "dvr OSD 2 8 0",
                               "dvr OSD 2 9 0",
                           }));
    // The close key does two things: it sends 9 to the device and reports action 5 to the owner.
    // Escape adds nothing to either list.
    EXPECT_EQ(owner.actions, (std::vector<std::string>{"5/0"}));
}

}  // namespace
