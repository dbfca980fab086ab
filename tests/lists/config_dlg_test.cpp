// The settings dialog found by its control ids, over a settings file of its
// own per test: what it shows, what OK writes, that every other way out
// writes nothing, and the settings command's steps through the main
// window's interface.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "platform/filesystem_id.h"
#include "platform/notice.h"
#include "platform/settings.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CXSBrowseFolder.h"
#include "viewer/lists/CConfigDlg.h"
#include "viewer/lists/ConfigCommand.h"
#include "viewer/lists/IConfigHost.h"

namespace {

using platform::COLORREF;

// COLORREF keeps red in the lowest byte, then green, then blue, so 0x00FFFF is full red plus full
// green and 0x0000FF is pure red, the reverse of HTML notation.
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kRed = 0x0000FF;

// Records the settings command's calls to the main window, in order.
class FakeConfigHost : public IConfigHost {
public:
    // Set by the test before the command runs; stands for the record folder the main window is
    // still using, which is compared with the newly stored one.
    QString held;
    // One text per call, appended in call order, so comparing the whole list catches a missing, an
    // extra and a misplaced call at once.
    QStringList calls;

    // A plain query, so it leaves no entry in calls and the expected lists need not mention it.
    QString HeldRecordFolder() const override { return held; }
    void ReloadSettings() override { calls << QStringLiteral("reload"); }
    void RefreshDiskGauge() override { calls << QStringLiteral("gauge"); }
    void SendSessionCommand(int session, int command) override {
        calls << QStringLiteral("session %1 command %2").arg(session).arg(command);
    }
    void RepaintSelectedLiveWindow() override { calls << QStringLiteral("repaint live"); }
    void SetPaneSelectColour(COLORREF colour) override {
        // Six hex digits in lower case, padded with zeros: 0x0A0B0C is recorded as "0a0b0c".
        // Expected texts must use the same form.
        calls << QStringLiteral("pane colour %1").arg(colour, 6, 16, QLatin1Char('0'));
    }
    void RepaintSelectedPane() override { calls << QStringLiteral("repaint pane"); }
};

// GoogleTest builds a new fixture for each test, so the folder, database and settings start fresh.
// The string table and the folder browser's runner outlive a fixture, which is why TearDown resets
// them.
class ConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog is tried
        // against a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        db.Open();
        // Must come after db.Open() and before a dialog is built, because the texts are read from
        // this database and compared through UiText().
        CUiStringTable::Instance().Load(&db.db, CUiStringTable::kViewer);
        // filePath() only joins names and creates nothing. With neither the profile folder nor the
        // file made here, FileBytes() can tell "never written" from "written".
        iniPath = dir.filePath(QStringLiteral("profile/Kestrin.ini"));
        // The trailing slash is part of the value: tests append "Image" or "Record" directly and
        // expect the program folder itself, slash included, as the browser's start.
        programFolder = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        settings = std::make_unique<platform::Settings>(iniPath);
    }
    void TearDown() override {
        CUiStringTable::Instance().RemoveAll();
        // A test's runner captures its local variables by reference, so it has to be gone before
        // another test could call it.
        CXSBrowseFolder::SetRunner({});
        CXSBrowseFolder().SetInitPath(QString());
    }

    template <class T>
    static T* Ctl(const QWidget& dlg, int id) {
        // The search goes through nested children and needs both the object name and the type to
        // match, so a control of the wrong class counts as missing too.
        T* w = dlg.findChild<T*>(QStringLiteral("ctl_%1").arg(id));
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_NE(w, nullptr) << "no control " << id;
        return w;
    }

    // The file as it lies on disk; nullopt when there is none.
    std::optional<QByteArray> FileBytes() const {
        QFile f(iniPath);
        // An existing but empty file opens and gives an empty array, which is not equal to
        // nullopt, so even creating the file would be noticed.
        if (!f.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return f.readAll();
    }

    // A reader of its own, so nothing cached by the dialog's instance counts.
    int StoredInt(const char* name) const {
        // The fallback is a number that no test stores, so an absent key cannot pass for a stored
        // 0, 1 or negative value.
        return platform::Settings(iniPath).GetInt(QString::fromLatin1(name), -12345);
    }
    QString StoredText(const char* name) const {
        return platform::Settings(iniPath).GetString(QString::fromLatin1(name),
                                                     QStringLiteral("<absent>"));
    }

    // A colour chosen in a picker's popup, as the popup reports it.
    static void Choose(CColourPicker* picker, COLORREF colour) {
        // Sends the notice straight to the picker without opening a popup, with the colour as the
        // first value. It therefore works on a disabled picker as well.
        platform::SendNotice(picker, WM_COLOUR_SELENDOK, colour, 0);
    }

    kxtest::TempDb db;
    QTemporaryDir dir;
    QString iniPath;
    QString programFolder;
    // Declared last and so destroyed first: the settings object is gone before QTemporaryDir
    // removes the folder holding its file.
    std::unique_ptr<platform::Settings> settings;
};

// ---------------------------------------------------------------- showing

TEST_F(ConfigDlgTest, EveryControlCarriesItsText) {
    CConfigDlg dlg(programFolder, *settings);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("dlg_138"));
    EXPECT_EQ(dlg.windowTitle(), UiText(1));
    // Without this, a string table that failed to load would let the title check pass by comparing
    // two empty texts.
    ASSERT_FALSE(UiText(1).isEmpty());

    const struct {
        int id;
        // An int is looked up through UiText(), while a char pointer is compared as UTF-8 text,
        // for controls whose caption does not come from the table.
        std::variant<int, const char*> text;  // string table number, or the text itself
    } rows[] = {
        {1177, 204},   {1146, "Deinterace mode"},
        {1176, 2},     {1141, 3},
        {1142, 4},     {1143, 5},
        {1133, 6},     {1144, 7},
        {1145, 8},     {1033, "..."},
        {1103, "..."}, {1140, 9},
        {1223, 10},    {1139, 11},
        {1111, 12},    {1, 13},
        {2, 14},       {1149, "Kestrin version 1.3.3"},
    };
    for (const auto& row : rows) {
        QWidget* w = dlg.findChild<QWidget*>(QStringLiteral("ctl_%1").arg(row.id));
        ASSERT_NE(w, nullptr) << row.id;
        // Stays empty for a control that is no button, group box or label. As the expected text
        // must not be empty, such a control fails the comparison.
        QString shown;
        // QAbstractButton is the common base of check boxes and push buttons, so one branch reads
        // both.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            shown = b->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            shown = g->title();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            shown = l->text();
        }
        const QString expected = std::holds_alternative<int>(row.text)
                                     ? UiText(std::get<int>(row.text))
                                     : QString::fromUtf8(std::get<const char*>(row.text));
        EXPECT_FALSE(expected.isEmpty()) << row.id;
        EXPECT_EQ(shown, expected) << row.id;
    }
    // Pickers and edit fields have no caption of their own; here it only matters that each id
    // exists with the right class.
    for (int id : {1022, 1183, 1184}) {
        EXPECT_NE(Ctl<CColourPicker>(dlg, id), nullptr);
    }
    for (int id : {1148, 1123, 1041}) {
        EXPECT_NE(Ctl<QLineEdit>(dlg, id), nullptr);
    }
}

TEST_F(ConfigDlgTest, WithoutAnySettingsTheDefaultsShow) {
    CConfigDlg dlg(programFolder, *settings);
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1146)->isChecked());
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, 1141)->isChecked());
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, 1142)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1143)->isChecked());
    EXPECT_EQ(Ctl<CColourPicker>(dlg, 1022)->GetColour(), kYellow);
    EXPECT_EQ(Ctl<CColourPicker>(dlg, 1183)->GetColour(), kGreen);
    EXPECT_EQ(Ctl<CColourPicker>(dlg, 1184)->GetColour(), kRed);
    EXPECT_TRUE(Ctl<CColourPicker>(dlg, 1022)->isEnabled());
    EXPECT_TRUE(Ctl<CColourPicker>(dlg, 1183)->isEnabled());
    // Disabled because its check box 1143 is off by default; the other two pickers follow 1141 and
    // 1142, which start checked.
    EXPECT_FALSE(Ctl<CColourPicker>(dlg, 1184)->isEnabled());
    EXPECT_EQ(Ctl<QLineEdit>(dlg, 1148)->text(), programFolder + QStringLiteral("Image"));
    EXPECT_EQ(Ctl<QLineEdit>(dlg, 1123)->text(), programFolder + QStringLiteral("Record"));
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1140)->isChecked());
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, 1139)->isChecked());
    EXPECT_EQ(Ctl<QLineEdit>(dlg, 1041)->text(), QStringLiteral("1"));
    // Looking is not writing.
    EXPECT_FALSE(FileBytes().has_value());
}

TEST_F(ConfigDlgTest, StoredValuesShowAndOnlyAStoredOneSetsAFlag) {
    settings->SetInt(QStringLiteral("Deinterace"), 2);  // not exactly 1: off
    settings->SetInt(QStringLiteral("UseSelect"), 0);
    settings->SetInt(QStringLiteral("UseEvent"), 1);
    settings->SetInt(QStringLiteral("NameSort"), 1);
    // The default for this flag is on, so the unchecked box further down proves that 7 was read
    // and compared with 1. Had the value been ignored, the box would show checked.
    settings->SetInt(QStringLiteral("OldFileDelete"), 7);  // not exactly 1: off
    settings->SetDword(QStringLiteral("ColorEvent"), 0x123456);
    settings->SetString(QStringLiteral("RecordFolder"), QStringLiteral("/srv/녹화"));
    // A negative number is shown as stored; the dialog is not expected to clamp it or fall back to
    // the default of 1.
    settings->SetInt(QStringLiteral("HDDFree"), -4);
    settings->Sync();

    CConfigDlg dlg(programFolder, *settings);
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1146)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1141)->isChecked());
    EXPECT_FALSE(Ctl<CColourPicker>(dlg, 1022)->isEnabled());
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, 1143)->isChecked());
    EXPECT_TRUE(Ctl<CColourPicker>(dlg, 1184)->isEnabled());
    EXPECT_EQ(Ctl<CColourPicker>(dlg, 1184)->GetColour(), 0x123456u);
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, 1140)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(dlg, 1139)->isChecked());
    EXPECT_EQ(Ctl<QLineEdit>(dlg, 1123)->text(), QStringLiteral("/srv/녹화"));
    EXPECT_EQ(Ctl<QLineEdit>(dlg, 1041)->text(), QStringLiteral("-4"));
}

// ---------------------------------------------------------------- OK

// What the user sets in every control, and what the file must then hold.
struct Entries {
    // The member order matters, because the fillings below are given by position: six flags, three
    // colours, two folders, then the number.
    bool deinterlace, useSelect, useRecord, useEvent, nameSort, oldFileDelete;
    COLORREF select, record, event;
    const char* jpegFolder;
    const char* recordFolder;
    // Kept as text because it is typed into an edit field; the expected number is worked out from
    // it with toInt().
    const char* gigabytes;
};

TEST_F(ConfigDlgTest, OkWritesEveryValue) {
    // Two fillings with every flag and value different, so a value written
    // under another name, or not taken from its control, shows.
    const Entries fillings[] = {
        {true, false, true, false, true, true, 0x112233, 0x445566, 0x778899, "/srv/스냅샷",
         "/srv/rec, \"main\"", "-3"},
        {false, true, false, true, false, true, 0x0000FE, 0x00FE00, 0xFE0000, "/tmp/a=b",
         "/var/녹화 폴더", "250"},
    };
    // Both fillings leave oldFileDelete on, since with it off HDDFree is stored as 0 whatever was
    // typed. The second dialog opens on what the first one stored, so it also has to overwrite
    // existing values.
    for (const Entries& in : fillings) {
        SCOPED_TRACE(in.jpegFolder);
        CConfigDlg dlg(programFolder, *settings);
        const struct {
            int id;
            bool on;
        } checks[] = {{1146, in.deinterlace}, {1141, in.useSelect}, {1142, in.useRecord},
                      {1143, in.useEvent},    {1140, in.nameSort},  {1139, in.oldFileDelete}};
        for (const auto& c : checks) {
            auto* box = Ctl<QCheckBox>(dlg, c.id);
            // click() toggles, so it may only be sent when the shown state differs from the wanted
            // one. The starting state depends on the previous filling.
            if (box->isChecked() != c.on) {
                box->click();
            }
        }
        // In the first filling useSelect is false, so this picker is disabled by now. Its colour
        // must be stored all the same: ColorSelect is expected to hold 0x112233 next to UseSelect
        // 0.
        Choose(Ctl<CColourPicker>(dlg, 1022), in.select);
        Choose(Ctl<CColourPicker>(dlg, 1183), in.record);
        Choose(Ctl<CColourPicker>(dlg, 1184), in.event);
        Ctl<QLineEdit>(dlg, 1148)->setText(QString::fromUtf8(in.jpegFolder));
        Ctl<QLineEdit>(dlg, 1123)->setText(QString::fromUtf8(in.recordFolder));
        Ctl<QLineEdit>(dlg, 1041)->setText(QString::fromUtf8(in.gigabytes));
        Ctl<QPushButton>(dlg, 1)->click();
        // The dialog was never shown or executed, so the outcome is read from result() and not
        // from a return value.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);

        const struct {
            const char* name;
            int stored;
        } numbers[] = {
            {"Deinterace", in.deinterlace ? 1 : 0},
            {"UseSelect", in.useSelect ? 1 : 0},
            {"ColorSelect", static_cast<int>(in.select)},
            {"UseRecord", in.useRecord ? 1 : 0},
            {"ColorRecord", static_cast<int>(in.record)},
            {"UseEvent", in.useEvent ? 1 : 0},
            {"ColorEvent", static_cast<int>(in.event)},
            {"NameSort", in.nameSort ? 1 : 0},
            {"OldFileDelete", in.oldFileDelete ? 1 : 0},
            {"HDDFree", QString::fromUtf8(in.gigabytes).toInt()},
        };
        for (const auto& n : numbers) {
            EXPECT_EQ(StoredInt(n.name), n.stored) << n.name;
        }
        // The folder texts contain a comma, quotes, an equals sign, a space and Korean letters.
        // These can carry meaning in an ini file or be lost in encoding, so they must survive
        // writing and reading back.
        EXPECT_EQ(StoredText("JpegFolder"), QString::fromUtf8(in.jpegFolder));
        EXPECT_EQ(StoredText("RecordFolder"), QString::fromUtf8(in.recordFolder));
    }
}

// Starts without a file, so each key found afterwards was written by this one OK. The colours come
// back as plain integers: yellow 0x00FFFF is 65535, green 65280 and red 255.
TEST_F(ConfigDlgTest, OkStoresTheShownDefaultsWhenNothingWasTouched) {
    CConfigDlg dlg(programFolder, *settings);
    Ctl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(StoredInt("Deinterace"), 0);
    EXPECT_EQ(StoredInt("UseSelect"), 1);
    EXPECT_EQ(StoredInt("ColorSelect"), static_cast<int>(kYellow));
    EXPECT_EQ(StoredInt("UseRecord"), 1);
    EXPECT_EQ(StoredInt("ColorRecord"), static_cast<int>(kGreen));
    EXPECT_EQ(StoredInt("UseEvent"), 0);
    EXPECT_EQ(StoredInt("ColorEvent"), static_cast<int>(kRed));
    EXPECT_EQ(StoredText("JpegFolder"), programFolder + QStringLiteral("Image"));
    EXPECT_EQ(StoredText("RecordFolder"), programFolder + QStringLiteral("Record"));
    EXPECT_EQ(StoredInt("NameSort"), 0);
    EXPECT_EQ(StoredInt("OldFileDelete"), 1);
    EXPECT_EQ(StoredInt("HDDFree"), 1);
    // Values the dialog does not edit stay absent.
    EXPECT_EQ(StoredText("Password"), QStringLiteral("<absent>"));
    EXPECT_EQ(StoredText("FontName"), QStringLiteral("<absent>"));
}

TEST_F(ConfigDlgTest, AutomaticColourStoresTheFactoryColour) {
    CConfigDlg dlg(programFolder, *settings);
    // Moves each picker off its default first. Otherwise a picker that ignored the automatic
    // choice would still store the right colour and the test would prove nothing.
    Choose(Ctl<CColourPicker>(dlg, 1022), 0x010203);
    Choose(Ctl<CColourPicker>(dlg, 1183), 0x010203);
    Choose(Ctl<CColourPicker>(dlg, 1184), 0x010203);
    for (int id : {1022, 1183, 1184}) {
        // 0xFF000000 lies outside the 24-bit colour range and is how the popup reports the
        // automatic choice. It must be turned into the picker's own default and not be stored as a
        // colour.
        Choose(Ctl<CColourPicker>(dlg, id), 0xFF000000u);
    }
    Ctl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(StoredInt("ColorSelect"), static_cast<int>(kYellow));
    EXPECT_EQ(StoredInt("ColorRecord"), static_cast<int>(kGreen));
    EXPECT_EQ(StoredInt("ColorEvent"), static_cast<int>(kRed));
}

// With deletion off, 0 is stored in place of the typed number, and a stored 0 is shown as the
// default 1. So "5" typed with the box off gives 0 in the file and "1" in the next dialog, while
// "-2" with the box on is kept as it is.
TEST_F(ConfigDlgTest, KeepFreeIsStoredOnlyWithOldFileDeletion) {
    const struct {
        bool oldFileDelete;
        const char* typed;
        // Blanks around the number and a leading plus are accepted: " 12 " is stored as 12 and
        // "+7" as 7.
        int stored;
        const char* shownAgain;
    } cases[] = {
        {true, "5", 5, "5"},    {false, "5", 0, "1"},  {true, "0", 0, "1"},
        {true, "-2", -2, "-2"}, {false, "-2", 0, "1"}, {true, " 12 ", 12, "12"},
        {true, "+7", 7, "7"},
    };
    // The cases share one settings file, so each dialog opens with the flag the case before it
    // stored; hence the comparison before the click.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            CConfigDlg dlg(programFolder, *settings);
            auto* box = Ctl<QCheckBox>(dlg, 1139);
            if (box->isChecked() != c.oldFileDelete) {
                box->click();
            }
            Ctl<QLineEdit>(dlg, 1041)->setText(QString::fromUtf8(c.typed));
            Ctl<QPushButton>(dlg, 1)->click();
            ASSERT_EQ(dlg.result(), QDialog::Accepted);
        }
        EXPECT_EQ(StoredInt("HDDFree"), c.stored);
        EXPECT_EQ(StoredInt("OldFileDelete"), c.oldFileDelete ? 1 : 0);
        // A second dialog over the same settings shows what the user would meet on reopening,
        // which differs from the typed text whenever 0 was stored.
        CConfigDlg again(programFolder, *settings);
        EXPECT_EQ(Ctl<QLineEdit>(again, 1041)->text(), QString::fromUtf8(c.shownAgain));
    }
}

TEST_F(ConfigDlgTest, AGigabyteFieldWithoutAnIntegerKeepsTheDialogOpenAndWritesNothing) {
    // An empty text and a lone sign hold no digits, and 99999999999 is beyond the 32-bit limit of
    // 2147483647. Each must be refused, not cut down to some other number.
    for (const char* typed : {"", "-", "+", "99999999999", "-99999999999"}) {
        SCOPED_TRACE(typed);
        CConfigDlg dlg(programFolder, *settings);
        // Has to be visible beforehand, or the later isVisible() check could not show that the
        // dialog stayed open.
        dlg.show();
        Ctl<QLineEdit>(dlg, 1041)->setText(QString::fromUtf8(typed));
        QString message;
        // The message box runs its own event loop inside click(), so nothing after the click could
        // close it. The timer fires within that loop, notes the text and closes the box.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Ticks that find no message box do nothing, so it does not matter how long the box
            // takes to appear.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->close();
            }
        });
        closer.start();
        Ctl<QPushButton>(dlg, 1)->click();
        closer.stop();
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(dlg.isVisible());
        // QDialog::Rejected is 0 as well, so this only rules out acceptance; it is the visibility
        // check that tells an open dialog from a rejected one.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_FALSE(FileBytes().has_value());
    }
}

// ---------------------------------------------------------------- not OK

TEST_F(ConfigDlgTest, EveryOtherWayOutWritesNothing) {
    settings->SetString(QStringLiteral("RecordFolder"), QStringLiteral("/srv/rec"));
    settings->SetInt(QStringLiteral("HDDFree"), 3);
    // FileBytes() reads the disk and not the settings object, so the values must be flushed before
    // the reference copy is taken.
    settings->Sync();
    const std::optional<QByteArray> before = FileBytes();
    ASSERT_TRUE(before.has_value());

    const struct {
        const char* how;
        // Each way gets a fresh dialog by reference and must leave it hidden with the result
        // Rejected.
        std::function<void(CConfigDlg&)> leave;
    } ways[] = {
        {"cancel button", [](CConfigDlg& d) { Ctl<QPushButton>(d, 2)->click(); }},
        {"window closed", [](CConfigDlg& d) { d.close(); }},
        {"rejected", [](CConfigDlg& d) { d.reject(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        CConfigDlg dlg(programFolder, *settings);
        dlg.show();
        // Clicking flips each of the six boxes, so whatever they showed, a stray write of the
        // flags would differ from the stored or default state.
        for (int id : {1146, 1141, 1142, 1143, 1140, 1139}) {
            Ctl<QCheckBox>(dlg, id)->click();
        }
        Choose(Ctl<CColourPicker>(dlg, 1022), 0x0A0B0C);
        Ctl<QLineEdit>(dlg, 1148)->setText(QStringLiteral("/elsewhere/a"));
        Ctl<QLineEdit>(dlg, 1123)->setText(QStringLiteral("/elsewhere/b"));
        Ctl<QLineEdit>(dlg, 1041)->setText(QStringLiteral("42"));
        way.leave(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // Compares the bytes of the whole file, so a new key or a mere rewrite in another order
        // would fail too, not just a changed value.
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(ConfigDlgTest, EnterAndEscDoNothingWhereverTheFocusIs) {
    // A key that pressed a folder button or opened a message would stop
    // here, not hang the run.
    int browsed = 0;
    // Takes the place of the real folder dialog. It counts the call and returns an answer that is
    // not accepted, so a wrongly pressed folder button shows up in browsed without blocking.
    CXSBrowseFolder::SetRunner([&](QWidget*, const QString&, const QString&, std::uint32_t) {
        ++browsed;
        return CXSBrowseFolder::Answer{};
    });
    QTimer closer;
    closer.setInterval(10);
    int modals = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++modals;
            box->close();
        }
    });
    closer.start();

    CConfigDlg dlg(programFolder, *settings);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Neither the default nor empty, so the 9 found in the file after the final OK proves that the
    // field kept its text through all the key presses.
    Ctl<QLineEdit>(dlg, 1041)->setText(QStringLiteral("9"));
    // 0 stands for the dialog itself. The ids cover OK, Cancel, check boxes, a picker, a folder
    // button and edit fields, as each kind of widget treats Enter and Esc in its own way.
    const int targets[] = {0, 1, 2, 1146, 1022, 1148, 1033, 1041, 1139};
    for (int id : targets) {
        QWidget* target = id == 0 ? static_cast<QWidget*>(&dlg)
                                  : dlg.findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id));
        ASSERT_NE(target, nullptr) << id;
        target->setFocus();
        // Return is the main key and Enter the one on the keypad; Qt reports them as different
        // keys, so both need checking.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            // Lets actions that the key press only queued take place before the dialog's state is
            // checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(dlg.isVisible()) << id << " key " << key;
            EXPECT_EQ(dlg.result(), 0) << id << " key " << key;
        }
    }
    EXPECT_FALSE(Ctl<CColourPicker>(dlg, 1022)->IsPopupOpen());
    EXPECT_EQ(browsed, 0);
    EXPECT_EQ(modals, 0);
    EXPECT_FALSE(FileBytes().has_value());
    // The dialog still answers its buttons.
    Ctl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(StoredInt("HDDFree"), 9);
}

// ---------------------------------------------------------------- controls

TEST_F(ConfigDlgTest, EachFrameCheckBoxEnablesItsPickerOnly) {
    const struct {
        int check;
        int picker;
    } pairs[] = {{1141, 1022}, {1142, 1183}, {1143, 1184}};
    CConfigDlg dlg(programFolder, *settings);
    // One digit per picker in the order 1022, 1183, 1184, with 1 for enabled; a click that touched
    // a neighbouring picker changes a second digit.
    auto enabledPickers = [&] {
        QString s;
        for (const auto& p : pairs) {
            s += Ctl<CColourPicker>(dlg, p.picker)->isEnabled() ? '1' : '0';
        }
        return s;
    };
    ASSERT_EQ(enabledPickers(), QStringLiteral("110"));
    // The steps build on each other. From "110", clicking 1141 gives "010", 1143 gives "011", 1142
    // gives "001", 1141 again "101" and 1143 again "100", so each picker is seen both enabled and
    // disabled.
    const struct {
        int click;
        const char* after;
    } steps[] = {{1141, "010"}, {1143, "011"}, {1142, "001"}, {1141, "101"}, {1143, "100"}};
    for (const auto& step : steps) {
        Ctl<QCheckBox>(dlg, step.click)->click();
        EXPECT_EQ(enabledPickers(), QString::fromLatin1(step.after)) << step.click;
    }
    // Other check boxes leave the pickers alone.
    for (int id : {1146, 1140, 1139}) {
        Ctl<QCheckBox>(dlg, id)->click();
        EXPECT_EQ(enabledPickers(), QStringLiteral("100")) << id;
    }
}

TEST_F(ConfigDlgTest, FolderButtonsBrowseFromTheCurrentText) {
    struct Seen {
        QWidget* owner = nullptr;
        QString title, init;
        std::uint32_t style = 0;
        int calls = 0;
    } seen;
    // Captured by reference in the runner, so setting it anew for each case is enough and the
    // runner is installed once.
    CXSBrowseFolder::Answer answer;
    CXSBrowseFolder::SetRunner(
        [&](QWidget* owner, const QString& title, const QString& init, std::uint32_t style) {
            // The count is computed from the old value before the whole struct is replaced, so it
            // keeps growing while the other fields describe the latest call.
            seen = {owner, title, init, style, seen.calls + 1};
            return answer;
        });

    const struct {
        int button, edit;
        const char* typed;  // what the edit holds when the button is pressed
        bool accepted;
        const char* chosen;
        const char* startsAt;  // empty: the program folder
        const char* after;     // empty: as typed
    } cases[] = {
        {1033, 1148, "/srv/snap", true, "/media/usb/사진", "/srv/snap", "/media/usb/사진"},
        {1103, 1123, "/srv/rec", true, "/mnt/disk2/Record", "/srv/rec", "/mnt/disk2/Record"},
        {1103, 1123, "/srv/rec", false, "", "/srv/rec", ""},
        // A chosen item without a file-system path changes nothing.
        {1033, 1148, "/srv/snap", true, "", "/srv/snap", ""},
        {1033, 1148, "", true, "/srv/x", "", "/srv/x"},
        {1103, 1123, "", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " -> " + c.chosen);
        CConfigDlg dlg(programFolder, *settings);
        auto* edit = Ctl<QLineEdit>(dlg, c.edit);
        // The folder field the button does not belong to; its text is compared before and after to
        // catch a button wired to the wrong field.
        auto* other = Ctl<QLineEdit>(dlg, c.edit == 1148 ? 1123 : 1148);
        const QString otherBefore = other->text();
        edit->setText(QString::fromUtf8(c.typed));
        // An accepted answer with an empty path and a refused one must both leave the typed text
        // alone.
        answer = {c.accepted, QString::fromUtf8(c.chosen)};
        const int callsBefore = seen.calls;
        Ctl<QPushButton>(dlg, c.button)->click();
        ASSERT_EQ(seen.calls, callsBefore + 1);
        EXPECT_EQ(seen.owner, &dlg);
        EXPECT_EQ(seen.title, QStringLiteral("Folder select :"));
        // An empty field has no folder to start from, so the browser is expected to open at the
        // program folder.
        EXPECT_EQ(seen.init, *c.startsAt ? QString::fromUtf8(c.startsAt) : programFolder);
        // Tests a single flag and leaves the other style bits open.
        EXPECT_TRUE(seen.style & CConfigDlg::kBrowseNewDialogStyle);
        EXPECT_EQ(edit->text(), QString::fromUtf8(*c.after ? c.after : c.typed));
        EXPECT_EQ(other->text(), otherBefore);
    }
}

// ---------------------------------------------------------------- command

// A folder on the temporary folder's filesystem, and one on another.
struct Folders {
    QString same, other;
};

std::optional<Folders> FoldersOnTwoFileSystems(const QString& base) {
    // Without an id for the base folder nothing can be compared, so the caller gets nullopt and
    // skips its test.
    const auto baseId = platform::FileSystemId(base);
    if (!baseId) {
        return std::nullopt;
    }
    // On Linux these are commonly mounts of their own. The first one whose id can be read and
    // differs from the base folder's is used.
    for (const char* root : {"/dev/shm", "/run", "/dev", "/proc", "/sys"}) {
        const auto id = platform::FileSystemId(QString::fromLatin1(root));
        if (id && *id != *baseId) {
            // Neither folder is created. The tests expect a folder that does not exist yet to be
            // judged by the filesystem it would lie on.
            return Folders{base + QStringLiteral("/not/made/yet/Record"),
                           QString::fromLatin1(root) + QStringLiteral("/kx-not-made/Record")};
        }
    }
    return std::nullopt;
}

TEST_F(ConfigDlgTest, RecordingDriveChangesOnlyWithTheFileSystem) {
    const auto folders = FoldersOnTwoFileSystems(dir.path());
    if (!folders) {
        GTEST_SKIP() << "only one filesystem to be seen";
    }
    const QString held = dir.filePath(QStringLiteral("Record"));
    // What counts is the filesystem and not the path: a different folder on the same one is no
    // change, while an empty path counts as a change because no filesystem can be found for it.
    const struct {
        QString now;
        bool changed;
    } cases[] = {
        {held, false},
        {folders->same, false},  // another folder, same filesystem
        {folders->other, true},
        {QString(), true},  // cannot be told: rather refresh
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxlists::RecordingDriveChanged(held, c.now), c.changed) << c.now.toStdString();
    }
}

TEST_F(ConfigDlgTest, AfterOkTheMainWindowFollowsInOrder) {
    const auto folders = FoldersOnTwoFileSystems(dir.path());
    if (!folders) {
        GTEST_SKIP() << "only one filesystem to be seen";
    }
    // The expected calls are split here because the gauge refresh, when due, belongs between the
    // reload and the session commands.
    QStringList following;
    following << QStringLiteral("reload");
    QStringList rest;
    // Each session gets command 8, in ascending order and without asking whether it is in use.
    for (int s = 0; s < kxlists::kSessionCount; ++s) {
        rest << QStringLiteral("session %1 command 8").arg(s);
    }
    rest << QStringLiteral("repaint live") << QStringLiteral("pane colour 0a0b0c")
         << QStringLiteral("repaint pane");

    const struct {
        QString recordFolder;  // stored; empty: the default under the program folder
        bool gauge;
    } cases[] = {
        {folders->same, false},
        {folders->other, true},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordFolder.toStdString());
        settings->SetRecordFolder(c.recordFolder);
        settings->SetColorSelect(0x0A0B0C);
        FakeConfigHost host;
        // The same folder as the default, so the case with an empty stored folder compares equal
        // and must not refresh the gauge.
        host.held = programFolder + QStringLiteral("Record");
        kxlists::ApplyConfirmedSettings(host, *settings, programFolder);
        QStringList expected = following;
        if (c.gauge) {
            expected << QStringLiteral("gauge");
        }
        expected << rest;
        EXPECT_EQ(host.calls, expected);
    }
}

// Runs the settings command and does `act` on the dialog once it is up.
bool RunWith(FakeConfigHost& host, platform::Settings& settings, const QString& programFolder,
             const std::function<void(CConfigDlg&)>& act) {
    // RunConfigCommand() blocks until the dialog is closed, so the timer has to be running
    // beforehand; its ticks are handled inside the dialog's own event loop.
    QTimer poke;
    poke.setInterval(10);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<CConfigDlg*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that another tick cannot run the action a second time on
            // the same dialog.
            poke.stop();
            act(*dlg);
        }
    });
    poke.start();
    return kxlists::RunConfigCommand(host, settings, programFolder, nullptr);
}

TEST_F(ConfigDlgTest, TheSettingsCommandReachesTheMainWindowOnlyAfterOk) {
    const auto folders = FoldersOnTwoFileSystems(dir.path());
    if (!folders) {
        GTEST_SKIP() << "only one filesystem to be seen";
    }
    // Shared by both runs on purpose: the list must still be empty after Cancel, so whatever it
    // holds later came from the confirmed run.
    FakeConfigHost host;
    host.held = programFolder + QStringLiteral("Record");

    const bool cancelled = RunWith(host, *settings, programFolder, [&](CConfigDlg& dlg) {
        // A change that would call for a gauge refresh if confirmed, so the empty call list after
        // Cancel means something.
        Ctl<QLineEdit>(dlg, 1123)->setText(folders->other);
        Ctl<QPushButton>(dlg, 2)->click();
    });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(FileBytes().has_value());

    const bool confirmed = RunWith(host, *settings, programFolder, [&](CConfigDlg& dlg) {
        Ctl<QLineEdit>(dlg, 1123)->setText(folders->other);
        Choose(Ctl<CColourPicker>(dlg, 1022), 0x00AA55);
        Ctl<QPushButton>(dlg, 1)->click();
    });
    EXPECT_TRUE(confirmed);
    // Fatal, because the next two lines index into the list.
    ASSERT_GE(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0], QStringLiteral("reload"));
    EXPECT_EQ(host.calls[1], QStringLiteral("gauge"));
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(host.calls.contains(QStringLiteral("session %1 command 8").arg(s))) << s;
    }
    EXPECT_TRUE(host.calls.contains(QStringLiteral("pane colour 00aa55")));
    EXPECT_EQ(StoredText("RecordFolder"), folders->other);
}

// ---------------------------------------------------------------- picture

TEST_F(ConfigDlgTest, ScreenshotWithKoreanTexts) {
    // Without the font the Korean texts might be drawn as empty boxes, and their widths would say
    // nothing about the layout.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("NanumGothic")))
        << "fonts-nanum is needed for the Korean texts";
    const QFont oldFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    settings->SetString(QStringLiteral("JpegFolder"),
                        QStringLiteral("/home/관리자/Kestrin/스냅샷"));
    // Switches the third picker on, so the picture shows it enabled; 0x0080FF is red 255, green
    // 128 and blue 0, an orange.
    settings->SetUseEvent(true);
    settings->SetColorEvent(0x0080FF);
    {
        // A fixed program folder in place of the temporary one gives the record folder field the
        // same text in each run's picture.
        CConfigDlg dlg(QStringLiteral("/opt/Kestrin/"), *settings);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QPixmap shot = dlg.grab();
        EXPECT_GT(shot.width(), 300);
        EXPECT_GT(shot.height(), 250);
        // Every control lies inside the dialog and none overlaps another
        // of the same group.
        QList<QWidget*> controls;
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // findChildren() also returns widgets that Qt creates inside others, so the name
            // prefix picks out the dialog's own controls.
            if (w->objectName().startsWith(QStringLiteral("ctl_")) && w->isVisible()) {
                controls << w;
            }
        }
        for (QWidget* w : controls) {
            // A control inside a group box has a position relative to that box, so it is mapped to
            // the dialog before testing against the dialog's area.
            const QRect r(w->mapTo(&dlg, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dlg.rect().contains(r)) << w->objectName().toStdString();
            for (QWidget* v : controls) {
                // geometry() is relative to the parent, so only siblings can be compared; a group
                // box naturally overlaps the controls within it.
                if (v != w && v->parentWidget() == w->parentWidget()) {
                    EXPECT_FALSE(v->geometry().intersects(w->geometry()))
                        << w->objectName().toStdString() << " " << v->objectName().toStdString();
                }
            }
        }
        // The picture is saved only when this variable is set; the layout checks above run either
        // way.
        const QByteArray binDir = qgetenv("KX_BIN_DIR");
        if (!binDir.isEmpty()) {
            const QString out = QString::fromLocal8Bit(binDir) + QStringLiteral("/../shots");
            // QPixmap::save() does not create folders, so the path has to be made first.
            QDir().mkpath(out);
            EXPECT_TRUE(shot.save(out + QStringLiteral("/dlg_138.png"), "PNG"));
        }
    }
    QApplication::setFont(oldFont);
}

}  // namespace
