// The setup pages, offscreen, over blocks of their own: what each control
// shows, and what a user's choice changes in the block that is sent.
#include "setup_screens.h"

#include "manager/setup/CBasicSetupPage.h"
#include "manager/setup/CCommSetupPage.h"
#include "manager/setup/CEventSetupPage.h"
#include "manager/setup/CRecordSetupPage.h"
#include "manager/setup/CScreenSetupPage.h"
#include "manager/setup/CSystemSetupPage.h"
#include "platform/cp949.h"
#include "uictrl/CMultiColCB.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <memory>

namespace {

using setuptest::Screenshot;

// Maps each changed offset to its new value. The cast keeps a byte of 255 from reading as -1 where
// char is signed. Comparing the whole map checks two things at once: the wanted bytes changed, and
// no others did.
std::map<int, int> Diff(const QByteArray& before, const QByteArray& after) {
    std::map<int, int> d;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) {
            d[i] = static_cast<std::uint8_t>(after[i]);
        }
    }
    return d;
}

// A test loads a block, makes the page over m_blocks, calls FillControls(), acts as a user would,
// and compares Encode() with the block it began with. Controls are reached by number, not through
// the page's members.
class SetupPagesTest : public ::testing::Test {
protected:
    template <class Page>
    Page& Make(unsigned model) {
        m_model = model;
        CSetupPage::Context context;
        // The model is read through this at each call and not copied, so a test can change m_model
        // and refill the same page.
        context.modelCode = [this] { return m_model; };
        // Numbers outside this small table give an empty string, so just the labels the tests look
        // at have text.
        context.text = [](int n) {
            static const std::map<int, QString> texts = {
                {118, "DHCP"}, {119, "IP ADDRESS"}, {120, "ID"}, {121, "PW"}};
            auto it = texts.find(n);
            return it != texts.end() ? it->second : QString();
        };
        auto page = std::make_unique<Page>(m_blocks, context);
        // Taken before the pointer moves into m_page. The object itself stays where it is, so the
        // reference holds until another Make() in the same test replaces the page.
        Page& ref = *page;
        page->Create(&m_window);
        page->setGeometry(0, 0, 660, 620);
        page->show();
        m_page = std::move(page);
        m_window.resize(660, 620);
        // isVisible() is true only when the ancestors are shown as well, so the visibility checks
        // depend on this.
        m_window.show();
        return ref;
    }
    // Looks up the object name, "ctl_1067" for 1067, within the current page. The result is null
    // if the name is absent or the widget isn't a T. The default type does for checks of enabled
    // and visible.
    template <class T = QWidget>
    T* Ctl(int id) {
        return m_page->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    }
    // setCurrentIndex() alone doesn't emit activated(), which Qt keeps for a choice by the user,
    // so it is emitted by hand. A failed ASSERT here leaves this helper, not the test that called
    // it.
    void Choose(int id, int index) {
        auto* combo = Ctl<QComboBox>(id);
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void Click(int id) {
        auto* b = Ctl<QAbstractButton>(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static QByteArray Filled(int size, int value = 0) {
        return QByteArray(size, static_cast<char>(value));
    }

    // Read by the page through Context. The blocks get their model separately, in Load(), so a
    // change of model has to be made in both places.
    unsigned m_model = 0;
    SetupBlocks m_blocks;
    QWidget m_window;
    // Declared after m_window and m_blocks, so the page is destroyed first, while the window and
    // the blocks it was given still exist.
    std::unique_ptr<CSetupPage> m_page;
};

TEST_F(SetupPagesTest, ScreenPageOf16And9Channels) {
    QByteArray block = Filled(621);
    block[1] = 'G';  // channel 1 "Gate"
    block[2] = 'a';
    block[3] = 't';
    block[4] = 'e';
    // Titles are 12 bytes each, starting at offset 1: channel 2 has 13 to 24 and channel 3 starts
    // at 25. The letters run from 'A' at 13 to 'L' at 24, so reading on to a zero would run into
    // the next title.
    for (int o = 13; o < 25; ++o) {
        block[o] = static_cast<char>('A' + o - 13);  // channel 2: 12 bytes, no terminator
    }
    block[193] = 20;  // brightness outside the list
    block[209] = 9;
    block[381] = 1;  // VGA: contrast -7..7
    block[304] = 3;  // a switch outside 0/1
    ASSERT_TRUE(m_blocks.screen.Load(block, 0x8002));
    auto& page = Make<CScreenSetupPage>(0x8002);
    page.FillControls();
    auto* list = Ctl<CMultiColCB>(1067);
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->ColumnText(1, 0), "Gate");
    EXPECT_EQ(list->ColumnText(1, 1), "ABCDEFGHIJKL");
    EXPECT_EQ(list->ColumnText(3, 0), "2");  // 9 - 7
    // A value the list doesn't offer is shown in brackets and not replaced by a neighbour.
    EXPECT_EQ(Ctl<QComboBox>(1068)->currentText(), "(20)");
    // The range -7 to 7 gives 15 entries.
    EXPECT_EQ(Ctl<QComboBox>(1069)->count(), 15);
    EXPECT_EQ(Ctl<QLineEdit>(1098)->text(), "VGA");
    EXPECT_EQ(Ctl<QComboBox>(1070)->count(), 25);
    EXPECT_EQ(Ctl<QComboBox>(1070)->itemText(24), "ALL");
    // With 3 in the switch byte neither radio may be checked, since either would show a setting
    // the device doesn't have.
    EXPECT_FALSE(Ctl<QRadioButton>(1076)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(1075)->isChecked());
    Screenshot(&page, "dlg_133-16ch");

    // "ALL" and "5 sec": every entry's dwell byte; the title typed whole.
    Choose(1070, 24);
    // The dwell bytes are all 0 at this point, yet "ALL" shows no selection instead of the common
    // value.
    EXPECT_EQ(Ctl<QComboBox>(1322)->currentIndex(), -1);
    Choose(1322, 5);
    // Row 2 is channel 3, whose title starts at 1 + 2 * 12 = 25. It is empty in this block, so the
    // typed letters land in 25 to 28.
    list->setCurrentIndex(2);
    QTest::keyClicks(Ctl<QLineEdit>(1054), "Yard");
    std::map<int, int> expected;
    // The 24 dwell bytes run from 242 to 265.
    for (int k = 0; k < 24; ++k) {
        expected[242 + k] = 5;
    }
    expected[25] = 'Y';
    expected[26] = 'a';
    expected[27] = 'r';
    expected[28] = 'd';
    // The odd values loaded at 193 and 304 are not in the map, so they must come back as they were
    // although no control could show them properly.
    EXPECT_EQ(Diff(block, m_blocks.screen.Encode()), expected);

    // Model 0x8003: nine rows, 13 entries and "ALL", no spot title radios.
    m_blocks.screen.Load(Filled(877), 0x8003);
    // Load() above told the block its model; the page asks for its own through m_model, so both
    // change before the refill.
    m_model = 0x8003;
    // The same page is filled a second time, so the 16 rows and the longer lists from before must
    // give way to the shorter ones.
    page.FillControls();
    EXPECT_EQ(list->count(), 9);
    EXPECT_EQ(Ctl<CMultiColCB>(1085)->count(), 9);
    EXPECT_EQ(Ctl<QComboBox>(1070)->count(), 14);
    EXPECT_EQ(Ctl<QComboBox>(1073)->count(), 13);
    EXPECT_FALSE(Ctl(1090)->isEnabled());
    EXPECT_EQ(Ctl<QComboBox>(1069)->count(), 19);
    EXPECT_EQ(Ctl<QLineEdit>(1098)->text(), "COMPOSITE");
    Screenshot(&page, "dlg_133-9ch");
}

// There is no edit and no Encode() here: the page just shows the block, in line with a session
// that loads page 2 but doesn't save it.
TEST_F(SetupPagesTest, RecordPageShowsTexts) {
    QByteArray block = Filled(559);
    block[3] = 8;
    block[4] = 2;
    ASSERT_TRUE(m_blocks.record.LoadFirst(block));
    auto& page = Make<CRecordSetupPage>(0x8002);
    page.FillControls();
    EXPECT_EQ(Ctl<QLineEdit>(1072)->text(), "1 min");
    EXPECT_EQ(Ctl<QLineEdit>(1074)->text(), "ON");
    EXPECT_TRUE(Ctl<QLineEdit>(1326)->isReadOnly());
    EXPECT_FALSE(Ctl(1094)->isVisible());
    Screenshot(&page, "dlg_149");
}

TEST_F(SetupPagesTest, EventPageSensorAllAndMaxTime) {
    QByteArray block = Filled(1661);
    // This value and the 'H' at 1623 are missing from the expected changes below, so they have to
    // survive the edits untouched.
    block[455] = 99;
    block[1622] = 0;
    block[1623] = 'H';
    ASSERT_TRUE(m_blocks.event.Load(block, 0x8002));
    auto& page = Make<CEventSetupPage>(0x8002);
    page.FillControls();
    EXPECT_EQ(Ctl<QComboBox>(1112)->currentText(), "ALWAYS");
    EXPECT_EQ(Ctl<QComboBox>(1123)->currentText(), "NORMAL");
    EXPECT_TRUE(Ctl<QLineEdit>(1126)->text().isEmpty());
    EXPECT_FALSE(Ctl(1126)->isEnabled());
    Choose(1116, 16);  // "ALL"
    Ctl<QComboBox>(1116)->setCurrentIndex(16);
    Click(1118);                    // NC
    Click(1107);                    // BUZZER ON
    // On the Screen page 1076 is a radio button. Control numbers are unique within one page only,
    // which is why Ctl() searches m_page.
    Ctl<QCheckBox>(1076)->click();  // relay 2, Power
    // Three clicks change three bytes. With "ALL" chosen, NC still writes a single byte, unlike
    // "ALL" on the Screen page, which writes all 24.
    EXPECT_EQ(Diff(block, m_blocks.event.Encode()),
              (std::map<int, int>{{452, 1}, {474, 1}, {1081, 1}}));
    Screenshot(&page, "dlg_151");
}

TEST_F(SetupPagesTest, CommPageSerialPortsAndLinkViews) {
    QByteArray block = Filled(334);
    block[69] = 1;  // 257 in the first octet's integer: shown as 1
    block[70] = 1;
    block[72 + 1] = 0;
    block[231] = 0;
    ASSERT_TRUE(m_blocks.comm.Load(block));
    auto& page = Make<CCommSetupPage>(0x8002);
    page.FillControls();
    EXPECT_EQ(Ctl<QLineEdit>(1064)->text(), "1.0.0.0");
    EXPECT_TRUE(Ctl(1064)->isVisible());
    EXPECT_FALSE(Ctl(1215)->isVisible());
    EXPECT_EQ(Ctl<QLabel>(1213)->text(), "DHCP");
    EXPECT_FALSE(Ctl(1066)->isEnabled());  // e-mail off
    EXPECT_FALSE(Ctl(1140)->isEnabled());
    Screenshot(&page, "dlg_155-ethernet");

    // An address typed whole writes its four 32-bit octets.
    auto* gateway = Ctl<QLineEdit>(1068);
    gateway->clear();
    QTest::keyClicks(gateway, "10.1.2.300");
    EXPECT_EQ(gateway->text(), "10.1.2.30");  // 300 is no octet
    // The gateway's octets lie four bytes apart, at 101, 105, 109 and 113. Their upper bytes stay
    // zero and so don't appear.
    const auto typed = Diff(block, m_blocks.comm.Encode());
    EXPECT_EQ(typed, (std::map<int, int>{{101, 10}, {105, 1}, {109, 2}, {113, 30}}));
    // Puts the gateway back to zeros, so that the next comparison shows the serial port change by
    // itself.
    gateway->selectAll();
    QTest::keyClicks(gateway, "0.0.0.0");

    Choose(1134, 1);  // RS 422/485
    // The port is picked before the speed, because the speed goes to the port selected. The picks
    // themselves leave no trace in the block: byte 140 is the one change expected.
    Click(1147);      // PORT B
    Choose(1145, 3);  // 19200
    EXPECT_EQ(Diff(block, m_blocks.comm.Encode()), (std::map<int, int>{{140, 3}}));

    Choose(1129, 1);  // xDSL
    EXPECT_TRUE(Ctl(1215)->isVisible());
    EXPECT_FALSE(Ctl(1064)->isVisible());
    // The same two labels serve both link types: "DHCP" on Ethernet becomes "ID" on xDSL.
    EXPECT_EQ(Ctl<QLabel>(1213)->text(), "ID");
    EXPECT_EQ(Ctl<QLabel>(1214)->text(), "PW");
    EXPECT_EQ(Ctl<QLineEdit>(1216)->echoMode(), QLineEdit::Password);
    Screenshot(&page, "dlg_155-xdsl");
    // Back to the Ethernet view, where DHCP is offered, before it is clicked.
    Choose(1129, 0);
    Click(1130);  // DHCP ON
    EXPECT_FALSE(Ctl(1064)->isVisible());
    const auto changed = Diff(block, m_blocks.comm.Encode());
    // at() throws for an offset that didn't change, so a missing change fails the test too. With
    // DHCP on, the address is cleared when the block is encoded: the 1 at 69 and the 1 at 70 both
    // become 0.
    EXPECT_EQ(changed.at(63), 1);
    EXPECT_EQ(changed.at(69), 0);
    EXPECT_EQ(changed.at(70), 0);
}

TEST_F(SetupPagesTest, SystemPageAliasAndPtz) {
    QByteArray block = Filled(142);
    block[73] = 9;  // a PTZ protocol outside the list
    ASSERT_TRUE(m_blocks.system.Load(block, 0x8003));
    auto& page = Make<CSystemSetupPage>(0x8003);
    page.FillControls();
    EXPECT_EQ(Ctl<CMultiColCB>(1055)->count(), 9);
    EXPECT_EQ(Ctl<CMultiColCB>(1055)->ColumnText(2, 0), "(9)");
    EXPECT_FALSE(Ctl(1156)->isEnabled());
    EXPECT_TRUE(Ctl(1157)->isEnabled());
    // Twenty letters fill the alias field from 122 to 141 completely, leaving no room for a
    // terminating zero.
    QTest::keyClicks(Ctl<QLineEdit>(1325), "abcdefghijklmnopqrst");
    // Row 8 is the last of nine; the 7 typed next belongs to it and ends up at offset 64.
    Ctl<CMultiColCB>(1055)->setCurrentIndex(8);
    QTest::keyClicks(Ctl<QLineEdit>(1075), "7");
    std::map<int, int> expected = {{64, 7}};
    for (int i = 0; i < 20; ++i) {
        expected[122 + i] = 'a' + i;
    }
    EXPECT_EQ(Diff(block, m_blocks.system.Encode()), expected);
    Screenshot(&page, "dlg_159");
}

TEST_F(SetupPagesTest, BasicPageOf1And4Channels) {
    QByteArray block = Filled(224);
    block[91] = 0;
    block[92] = 1;  // DHCP ON
    block[136] = 2;
    // 255 is the value for "nothing chosen" and shows as the dash at index 0.
    block[157] = static_cast<char>(255);
    block[139] = 'C';
    ASSERT_TRUE(m_blocks.basic.Load(block, 0x2001));
    auto& page = Make<CBasicSetupPage>(0x2001);
    page.FillControls();
    EXPECT_EQ(Ctl<CMultiColCB>(1359)->count(), 1);
    EXPECT_TRUE(Ctl<QRadioButton>(1358)->isChecked());  // JPEG
    EXPECT_EQ(Ctl<QComboBox>(1361)->currentIndex(), 0);
    EXPECT_EQ(Ctl<QComboBox>(1361)->currentText(), QString::fromUtf8("      \u2015"));
    EXPECT_FALSE(Ctl(1369)->isVisible());
    EXPECT_FALSE(Ctl(1342)->isEnabled());
    Screenshot(&page, "dlg_166-1ch");
    // Entries after the dash are stored one lower than their index, so index 5 writes 4.
    Choose(1361, 5);  // Very low
    EXPECT_EQ(Diff(block, m_blocks.basic.Encode()), (std::map<int, int>{{157, 4}}));

    // Loading the original block again drops the 4 just written. m_model is still 0x2001, so the
    // four rows and the enabled control follow from the model given to Load().
    ASSERT_TRUE(m_blocks.basic.Load(block, 0x2002));
    page.FillControls();
    EXPECT_EQ(Ctl<CMultiColCB>(1359)->count(), 4);
    EXPECT_TRUE(Ctl(1342)->isEnabled());
    Screenshot(&page, "dlg_166-4ch");

    // The administrator's fields reach the block's save only, and are
    // forgotten once sent.
    QTest::keyClicks(Ctl<QLineEdit>(1055), "admin");
    QTest::keyClicks(Ctl<QLineEdit>(1054), "pw");
    // SaveBlock() carries the typed password at offset 27, while Encode() on the next line still
    // equals the loaded block. Use SaveBlock() for sending and Encode() for comparing.
    EXPECT_EQ(m_blocks.basic.SaveBlock().mid(27, 3), QByteArray("pw\0", 3));
    EXPECT_EQ(Diff(block, m_blocks.basic.Encode()), (std::map<int, int>{}));
    static_cast<CBasicSetupPage&>(page).ForgetAdmin();
    EXPECT_TRUE(Ctl<QLineEdit>(1054)->text().isEmpty());
}

// A Qt dialog closes on Escape by default, and Enter may press its default button. A page is part
// of the main window, so neither key may hide it or give it a result.
TEST_F(SetupPagesTest, EnterAndEscapeNeverClosePage) {
    m_blocks.system.Load(Filled(142), 0x8002);
    auto& page = Make<CSystemSetupPage>(0x8002);
    page.FillControls();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // The key goes to the edit field first, since one the field doesn't use is passed on to
        // its parents, and then to the page directly.
        QTest::keyClick(Ctl<QLineEdit>(1325), key);
        QTest::keyClick(&page, key);
        EXPECT_TRUE(page.isVisible()) << key;
        EXPECT_EQ(page.result(), 0) << key;
    }
}

}  // namespace
