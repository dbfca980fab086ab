#include "platform/settings.h"

#include "platform/ini_reference.h"
#include "support/file_modes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

using kxtest::ModeFolder;
using kxtest::ModeOf;
using kxtest::Umask;
using platform::Settings;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Path() const { return m_dir.filePath(QStringLiteral("Kestrin.ini")); }

    // Writes the file by hand, as another program or a user would.
    void WriteFile(const char* text) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QStringList StoredKeys() const {
        const std::unique_ptr<QSettings> raw = ReferenceReader(Path());
        raw->beginGroup(QStringLiteral("Config"));
        return raw->childKeys();
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsTest, DefaultsWithNoValuesStored) {
    Settings s(Path());
    EXPECT_FALSE(s.Deinterace(Settings::Reader::Viewer));
    EXPECT_TRUE(s.Deinterace(Settings::Reader::Livmor));
    EXPECT_TRUE(s.UseSelect());
    EXPECT_EQ(s.ColorSelect(), 65535u);
    EXPECT_TRUE(s.UseRecord());
    EXPECT_EQ(s.ColorRecord(), 65280u);
    EXPECT_FALSE(s.UseEvent());
    EXPECT_EQ(s.ColorEvent(), 255u);
    EXPECT_EQ(s.JpegFolder(), QString());
    EXPECT_EQ(s.RecordFolder(), QString());
    EXPECT_EQ(s.JpegFolderOr(QStringLiteral("/opt/kx/bin/")), QStringLiteral("/opt/kx/bin/Image"));
    EXPECT_EQ(s.RecordFolderOr(QStringLiteral("/opt/kx/bin")),
              QStringLiteral("/opt/kx/bin/Record"));
    EXPECT_FALSE(s.NameSort());
    EXPECT_TRUE(s.OldFileDelete());
    EXPECT_EQ(s.HddFree(), 1);
    EXPECT_EQ(s.FontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(s.Password(), QString());
    EXPECT_EQ(s.BackupFolder(), QString());
    EXPECT_EQ(s.ConnectingText(), QStringLiteral("연결중..."));
    EXPECT_EQ(s.DnsCheckText(), QStringLiteral("DNS 확인중"));
    EXPECT_EQ(s.UserCheckText(), QStringLiteral("사용자 확인중"));
    EXPECT_EQ(s.ConnectFailedText(), QStringLiteral("연결 실패."));
    EXPECT_EQ(s.CipherKey(), QStringLiteral("quvak"));
    EXPECT_EQ(s.DefaultPassword(), QStringLiteral("pelto"));
    EXPECT_EQ(s.DeviceAccount(), QStringLiteral("molva"));
    EXPECT_EQ(s.DevicePassword(0x7FFF), QStringLiteral("molva"));
    EXPECT_EQ(s.DevicePassword(0x8000), QStringLiteral("57193846"));
    // Reading defaults writes nothing.
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(SettingsTest, ValueNamesMatchWithoutCaseAndWritesKeepOneEntry) {
    WriteFile("[Config]\nrecordfolder=/data/rec\nCOLORSELECT=255\ndeinterace=1\n");
    Settings s(Path());
    EXPECT_EQ(s.RecordFolder(), QStringLiteral("/data/rec"));
    EXPECT_EQ(s.ColorSelect(), 255u);
    EXPECT_EQ(s.GetDword(QStringLiteral("colorselect"), 0), 255u);
    EXPECT_TRUE(s.Deinterace(Settings::Reader::Viewer));

    s.SetRecordFolder(QStringLiteral("/data/other"));
    s.SetColorSelect(0x00FF00FFu);
    s.SetString(QStringLiteral("RECORDFOLDER"), QStringLiteral("/data/third"));
    EXPECT_EQ(StoredKeys(),
              (QStringList{QStringLiteral("COLORSELECT"), QStringLiteral("deinterace"),
                           QStringLiteral("recordfolder")}));
    EXPECT_EQ(s.RecordFolder(), QStringLiteral("/data/third"));
    EXPECT_EQ(s.ColorSelect(), 0x00FF00FFu);

    // The section's name compares without case too.
    WriteFile("[CONFIG]\nJpegFolder=/data/img\n");
    s.Sync();
    EXPECT_EQ(s.JpegFolder(), QStringLiteral("/data/img"));
    s.SetJpegFolder(QStringLiteral("/data/img2"));
    EXPECT_EQ(ReferenceReader(Path())->childGroups(), QStringList{"CONFIG"});

    // A file with two spellings of one name ends up with one after a write.
    WriteFile("[Config]\nNameSort=0\nnamesort=0\n");
    s.Sync();
    s.SetNameSort(true);
    EXPECT_EQ(StoredKeys().size(), 1);
    EXPECT_TRUE(s.NameSort());
    s.Remove(QStringLiteral("NAMESORT"));
    EXPECT_TRUE(StoredKeys().isEmpty());
    EXPECT_FALSE(s.NameSort());
}

TEST_F(SettingsTest, StoredValuesAreReadAsTheRegistryWouldGiveThem) {
    WriteFile(
        "[Config]\n"
        "UseSelect=2\n"  // a flag counts only when exactly 1
        "UseEvent=1\n"
        "UseRecord=yes\n"  // not a number: the default
        "HDDFree=0\n"      // 0 reads as 1
        "FontName=\n"      // empty: the default font
        "ColorEvent=4294967295\n"
        "OldFileDelete=0\n");
    Settings s(Path());
    EXPECT_FALSE(s.UseSelect());
    EXPECT_TRUE(s.UseEvent());
    EXPECT_TRUE(s.UseRecord());
    EXPECT_EQ(s.HddFree(), 1);
    EXPECT_EQ(s.FontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(s.ColorEvent(), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetInt(QStringLiteral("ColorEvent"), 0), -1);
    EXPECT_FALSE(s.OldFileDelete());

    s.SetHddFree(-3);  // accepted; it then never triggers a deletion
    EXPECT_EQ(s.HddFree(), -3);
    s.SetHddFree(0);
    EXPECT_EQ(s.HddFree(), 1);
    EXPECT_EQ(s.GetInt(QStringLiteral("HDDFree"), 7), 0);
}

TEST_F(SettingsTest, HddFreeReadsAsTheSettingsDialogShowsIt) {
    struct Case {
        const char* stored;  // nullptr: absent
        int shown;
    };
    const Case cases[] = {
        {nullptr, 1},       {"0", 1}, {"1", 1},   {"5", 5},   {"-3", -3},
        {"4294967295", -1}, {"", 1},  {"abc", 1}, {" 7 ", 7}, {"\"0\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored == nullptr ? "absent" : c.stored);
        WriteFile(c.stored == nullptr
                      ? "[Config]\n"
                      : ("[Config]\nHDDFree=" + std::string(c.stored) + "\n").c_str());
        EXPECT_EQ(Settings(Path()).HddFree(), c.shown);
    }
    // Cleared old-file deletion stores 0, which shows as 1 again.
    Settings s(Path());
    s.SetOldFileDelete(false);
    s.SetHddFree(0);
    EXPECT_EQ(s.GetInt(QLatin1String(Settings::kHddFree), 7), 0);
    EXPECT_EQ(s.HddFree(), 1);
    EXPECT_FALSE(s.OldFileDelete());
}

// Another program rewrites the file in place with a value of the same
// length and sets the time stamp back (as `touch -d` would): a reader that
// has been running all along still sees the new value at its next read.
TEST_F(SettingsTest, ALongLivedReaderSeesASameSizeEditWithItsOldTimeStamp) {
    WriteFile("[Config]\nPassword=0123456789abcdef\nHDDFree=3\n");
    Settings reader(Path());
    EXPECT_EQ(reader.Password(), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(reader.HddFree(), 3);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &before), 0);

    WriteFile("[Config]\nPassword=fedcba9876543210\nHDDFree=4\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path()).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(after.st_ino, before.st_ino);

    EXPECT_EQ(reader.Password(), QStringLiteral("fedcba9876543210"));
    EXPECT_EQ(reader.HddFree(), 4);
}

// A file an earlier build wrote through QSettings reads back value for value,
// and after our writes QSettings (an earlier build) still reads every value.
TEST_F(SettingsTest, FilesOfQSettingsReadBackAndOursReadInQSettings) {
    const QString korean = QStringLiteral("연결중..., \"따옴표\" \\백슬래시\\; 세미콜론 ");
    const QString spaces = QStringLiteral("  /srv/녹화, 2024; \"a\"\\b  ");
    const QByteArray bytes("\x00\x01\xFF,\"\\", 6);
    {
        QSettings old(Path(), QSettings::IniFormat);
        old.beginGroup(QStringLiteral("Config"));
        old.setValue(QLatin1String(Settings::kConnecting), korean);
        old.setValue(QLatin1String(Settings::kRecordFolder), spaces);
        old.setValue(QLatin1String(Settings::kColorSelect), static_cast<qulonglong>(0xFFABCDEFu));
        old.setValue(QLatin1String(Settings::kHddFree), -3);
        old.setValue(QLatin1String(Settings::kUseEvent), 1);
        old.setValue(QStringLiteral("Blob"), bytes);
        old.setValue(QStringLiteral("At"), QStringLiteral("@home"));
        old.endGroup();
        old.setValue(QStringLiteral("Other/Kept"), QStringLiteral("x, y"));
    }
    Settings s(Path());
    EXPECT_EQ(s.ConnectingText(), korean);
    EXPECT_EQ(s.RecordFolder(), spaces);
    EXPECT_EQ(s.ColorSelect(), 0xFFABCDEFu);
    EXPECT_EQ(s.HddFree(), -3);
    EXPECT_TRUE(s.UseEvent());
    EXPECT_EQ(s.GetBinary(QStringLiteral("blob")), bytes);
    EXPECT_EQ(s.GetString(QStringLiteral("AT")), QStringLiteral("@home"));

    const QString folder = QStringLiteral(" /새 폴더, \"둘\"; \\끝 ");
    s.SetJpegFolder(folder);
    s.SetColorEvent(0xFFFFFFFFu);
    s.SetBinary(QStringLiteral("Blob2"), bytes);
    const std::unique_ptr<QSettings> reader = ReferenceReader(Path());
    const QSettings& q = *reader;
    EXPECT_EQ(q.status(), QSettings::NoError);
    EXPECT_EQ(q.value(QStringLiteral("Config/CONNECTING")).toString(), korean);
    EXPECT_EQ(q.value(QStringLiteral("Config/RecordFolder")).toString(), spaces);
    EXPECT_EQ(q.value(QStringLiteral("Config/ColorSelect")).toULongLong(), 0xFFABCDEFu);
    EXPECT_EQ(q.value(QStringLiteral("Config/HDDFree")).toInt(), -3);
    EXPECT_EQ(q.value(QStringLiteral("Config/Blob")).toByteArray(), bytes);
    EXPECT_EQ(q.value(QStringLiteral("Config/Blob2")).toByteArray(), bytes);
    EXPECT_EQ(q.value(QStringLiteral("Config/At")).toString(), QStringLiteral("@home"));
    EXPECT_EQ(q.value(QStringLiteral("Config/JpegFolder")).toString(), folder);
    EXPECT_EQ(q.value(QStringLiteral("Config/ColorEvent")).toULongLong(), 0xFFFFFFFFu);
    EXPECT_EQ(q.value(QStringLiteral("Other/Kept")).toString(), QStringLiteral("x, y"));
    EXPECT_EQ(s.JpegFolder(), folder);
}

TEST_F(SettingsTest, TypedValuesRoundTripAndAreSeenByOtherInstances) {
    Settings writer(Path());
    writer.SetDeinterace(false);
    writer.SetUseEvent(true);
    writer.SetColorRecord(platform::MakeColorref(1, 2, 3));
    writer.SetJpegFolder(QStringLiteral("/srv/스냅샷"));
    writer.SetPassword(QStringLiteral("0123456789abcdef"));
    writer.SetBackupFolder(QStringLiteral("/srv/backup, old"));
    writer.SetBinary(QStringLiteral("Blob"), QByteArray("\x00\x01\xFFz", 4));
    writer.SetDword(QStringLiteral("Mask"), 0xFFFF0000u);

    Settings reader(Path());
    EXPECT_FALSE(reader.Deinterace(Settings::Reader::Livmor));  // stored 0 beats the default 1
    EXPECT_TRUE(reader.UseEvent());
    EXPECT_EQ(reader.ColorRecord(), 0x00030201u);
    EXPECT_EQ(reader.JpegFolder(), QStringLiteral("/srv/스냅샷"));
    EXPECT_EQ(reader.JpegFolderOr(QStringLiteral("/ignored/")), QStringLiteral("/srv/스냅샷"));
    EXPECT_EQ(reader.Password(), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(reader.BackupFolder(), QStringLiteral("/srv/backup, old"));
    EXPECT_EQ(reader.GetBinary(QStringLiteral("blob")), QByteArray("\x00\x01\xFFz", 4));
    EXPECT_EQ(reader.GetDword(QStringLiteral("mask"), 0), 0xFFFF0000u);

    // A change made after the reader was created is seen at its next read.
    writer.SetPassword(QStringLiteral("fedcba9876543210"));
    EXPECT_EQ(reader.Password(), QStringLiteral("fedcba9876543210"));
}

// Every row of the value table: read from an empty file it gives its
// default (the live window library's where the row has one), and a value
// written through the table is stored once under the row's name and read
// back by this and another instance. A row's read rule holds as well.
TEST_F(SettingsTest, EveryTableValueReadsItsDefaultAndRoundTrips) {
    using platform::SettingInfo;
    using platform::SettingRule;
    using platform::SettingType;
    Settings s(Path());
    QStringList names;
    for (const SettingInfo& info : platform::kSettingTable) {
        SCOPED_TRACE(info.name);
        const QString name = QLatin1String(info.name);
        EXPECT_FALSE(names.contains(name, Qt::CaseInsensitive)) << "two rows share a name";
        names << name;

        QVariant viewerDefault;
        QVariant written;
        switch (info.type) {
            case SettingType::Flag:
                viewerDefault = info.number == 1;
                written = info.number != 1;
                break;
            case SettingType::Dword:
                viewerDefault = info.number;
                written = 0xFFABCDEFu;
                break;
            case SettingType::Int:
                viewerDefault = static_cast<int>(info.number);
                written = -7;
                break;
            case SettingType::Text:
                viewerDefault = QString::fromUtf8(info.text);
                written = QStringLiteral("값, 7");  // a comma reads as a list in INI files
                break;
        }
        QVariant livmorDefault = viewerDefault;
        if (info.livmorNumber) {
            livmorDefault = info.type == SettingType::Flag ? QVariant(*info.livmorNumber == 1)
                                                           : QVariant(*info.livmorNumber);
        }
        EXPECT_EQ(s.Get(info.key), viewerDefault);
        EXPECT_EQ(s.Get(info.key, Settings::Reader::Livmor), livmorDefault);

        s.Set(info.key, written);
        EXPECT_EQ(s.Get(info.key), written);
        EXPECT_EQ(Settings(Path()).Get(info.key, Settings::Reader::Livmor), written);
        EXPECT_TRUE(ReferenceReader(Path())->contains("Config/" + name));

        if (info.rule == SettingRule::ZeroIsDefault) {
            s.Set(info.key, 0);
            EXPECT_EQ(s.Get(info.key), viewerDefault);
        } else if (info.rule == SettingRule::EmptyIsDefault) {
            s.Set(info.key, QString());
            EXPECT_EQ(s.Get(info.key), viewerDefault);
        }
    }
    EXPECT_EQ(StoredKeys().size(), names.size());
}

TEST_F(SettingsTest, NamesThatWouldLeaveTheSectionAreRefused) {
    Settings s(Path());
    s.SetString(QStringLiteral("../General/x"), QStringLiteral("v"));
    s.SetString(QStringLiteral("Sub\\Key"), QStringLiteral("v"));
    s.SetInt(QString(), 5);
    EXPECT_EQ(s.GetString(QStringLiteral("../General/x"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(s.Contains(QStringLiteral("Sub\\Key")));
    EXPECT_TRUE(ReferenceReader(Path())->allKeys().isEmpty());
}

TEST_F(SettingsTest, DefaultStoreIsTheKestrinProfileInTheUsersConfigFolder) {
    // Points the user's INI folder of this process at the test's folder, so
    // the real profile is never read or written.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    Settings s;
    EXPECT_EQ(s.FileName(), m_dir.filePath(QStringLiteral("Quellmar Ostvane/Kestrin.ini")));
    s.SetUseEvent(true);
    Settings byPath(s.FileName());
    EXPECT_TRUE(byPath.UseEvent());
}

// The file holds the program password and device passwords: it is the
// owner's alone from its creation on and stays so through every rewrite
// (QSettings writes a new file and renames it over the old one), while a
// folder that exists keeps its mode.
TEST_F(SettingsTest, TheFileIsTheOwnersAloneAndStaysSoAcrossRewrites) {
    const Umask noMask(0);  // the modes must come from the code, not the umask
    struct Case {
        const char* name;
        const char* iniPath;  // below the test folder; nullptr: the default store
        const char* made;     // the folders the first write must make
        bool sharedFolder;    // "shared" exists beforehand with mode 1777
        mode_t existingMode;  // a file already there with this mode; 0: none
    };
    const Case cases[] = {
        {"new file in an existing folder", "one.ini", "", false, 0},
        {"new file in folders made for it", "a/b/two.ini", "a/b", false, 0},
        {"new file in a shared 1777 folder", "shared/three.ini", "", true, 0},
        {"file of an earlier version open to all", "old.ini", "", false, 0644},
        {"the default store", nullptr, "Quellmar Ostvane", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeFolder dir(c.sharedFolder);
        ASSERT_TRUE(dir.IsReady());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.Path());
        std::unique_ptr<Settings> s =
            c.iniPath != nullptr
                ? std::make_unique<Settings>(dir.FilePath(QLatin1String(c.iniPath)))
                : std::make_unique<Settings>();
        const QString file = s->FileName();
        if (c.existingMode != 0) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Config]\nPassword=0123456789abcdef\n");
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.existingMode), 0);
        }

        s->SetPassword(QStringLiteral("first"));
        EXPECT_TRUE(s->Sync());
        dir.ExpectPrivateFile(file, c.made);

        // Each of these replaces the file.
        s->SetString(QLatin1String(Settings::kDvrPassword), QStringLiteral("second"));
        EXPECT_TRUE(s->Sync());
        EXPECT_EQ(ModeOf(file), 0600u);
        s->Remove(QLatin1String(Settings::kPassword));
        EXPECT_TRUE(s->Sync());
        EXPECT_EQ(ModeOf(file), 0600u);

        const std::unique_ptr<QSettings> raw = ReferenceReader(file);
        EXPECT_EQ(raw->value(QStringLiteral("Config/DvrPassword")).toString(),
                  QStringLiteral("second"));
        EXPECT_FALSE(raw->contains(QStringLiteral("Config/Password")));
    }
}

}  // namespace
