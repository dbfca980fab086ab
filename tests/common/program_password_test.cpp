// The program password in each stored form. The earlier cipher texts and
// the hash below were made with other tools (openssl enc -des-ecb under the
// key "quvak", Python's hashlib.pbkdf2_hmac), not with our code.
#include "common/CProgramPassword.h"
#include "platform/settings.h"
#include "uictrl/CDes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace {

using Form = CProgramPassword::Form;

// "abcdefgh" enciphered: one piece; the byte 0x03 shows as " 3".
const char* const kEightCharacters = "ec7bce 393172fdb";
// "kestrin12345": "kestrin1", then "2345" padded with zeros.
const char* const kTwelveCharacters = "6248211956dd455ce3f6fe27c4ca85d7";
// PBKDF2-HMAC-SHA256 of "pelto", salt "0123456789abcdef", 100000 rounds.
const char* const kPeltoHash =
    "pbkdf2-sha256$100000$MDEyMzQ1Njc4OWFiY2RlZg==$kDZXOC1bEPYGZFk5+cCW3kYLi06ODBABVQiuwyK/t+0=";

// googletest builds a new fixture for each test, so each one starts with an empty folder and with
// m_files at 0. Nothing stored by one test can reach another.
class ProgramPasswordTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without a folder
    // to write in.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A settings file of its own for each stored value.
    std::unique_ptr<platform::Settings> SettingsWith(const std::optional<QString>& stored,
                                                     const QString& cipherKey = QString()) {
        // The counter moves on with each call, giving p0.ini, p1.ini and so on. A test that asks
        // for settings several times therefore never finds an earlier value in its file.
        auto s = std::make_unique<platform::Settings>(
            m_dir.filePath(QStringLiteral("p%1.ini").arg(m_files++)));
        // nullopt writes nothing, while an empty string does go through SetPassword. The two are
        // separate starting points, and the table below expects Form::Default from both.
        if (stored) {
            s->SetPassword(*stored);
        }
        // With no key given the setting stays unwritten and the program's own key applies. The
        // rows enciphered under "quvak" rely on that.
        if (!cipherKey.isEmpty()) {
            s->SetString(QLatin1String(platform::Settings::kCipherKey), cipherKey);
        }
        return s;
    }

    // Makes a stored value in the earlier form with CDes itself, for passwords that have no
    // ready-made cipher text above. The first eight characters and the rest are enciphered
    // separately and joined: "hello" gives one piece, and a 12-character password would give
    // pieces of 8 and 4. An empty password still makes one call, with empty text.
    static QString Enciphered(const char* key, const char* password) {
        const CDes des;
        const std::string text(password);
        std::string stored = des.StrCryption(key, text.substr(0, 8), 1);
        // Exactly eight characters must stay one piece. Without the test a shorter password would
        // make substr(8) throw std::out_of_range, and one of eight would get a second call with
        // empty text.
        if (text.size() > 8) {
            stored += des.StrCryption(key, text.substr(8), 1);
        }
        return QString::fromStdString(stored);
    }

    // Removes the folder and its files when the fixture is destroyed. The settings objects are
    // locals of the test bodies, so they are gone by then.
    QTemporaryDir m_dir;
    int m_files = 0;
};

// Checks two things for each stored value: which form it is taken for, and which typed passwords
// open it. The forms that can match ignore case; a missing or extra character is refused.
TEST_F(ProgramPasswordTest, EveryStoredFormAgainstWhatIsTyped) {
    struct Case {
        const char* name;
        std::optional<QString> stored;  // nullopt: no value at all
        Form form;
        std::vector<std::pair<const char*, bool>> typed;
    };
    // The length decides how the earlier form is read: 16 characters are one piece, 32 are two, 20
    // count as their first 16, and 15 are unusable. An unusable value also refuses "pelto", so
    // damage never brings the default password back. A hash with a changed digest is still well
    // formed and stays Form::Hash, failing only in Verify, whereas 99999 rounds, broken base64 or
    // a missing part make it unusable.
    const Case cases[] = {
        {"absent: the default password",
         std::nullopt,
         Form::Default,
         {{"pelto", true}, {"PELTO", true}, {"Pelto", true}, {"pelt", false}, {"", false}}},
        {"empty: the default password", QString(), Form::Default, {{"pelto", true}, {"x", false}}},
        {"earlier form, 8 characters (16 stored)",
         QString::fromLatin1(kEightCharacters),
         Form::Cipher,
         {{"abcdefgh", true},
          {"ABCDEFGH", true},
          {"abcdefg", false},
          {"abcdefghi", false},
          {"pelto", false}}},
        {"earlier form, 12 characters (32 stored)",
         QString::fromLatin1(kTwelveCharacters),
         Form::Cipher,
         {{"kestrin12345", true},
          {"KeStRiN12345", true},
          {"kestrin1", false},
          {"kestrin123456", false}}},
        {"earlier form in upper case",
         QString::fromLatin1(kEightCharacters).toUpper(),
         Form::Cipher,
         {{"abcdefgh", true}}},
        {"earlier form of 20 characters: the first piece counts",
         QString::fromLatin1(kEightCharacters) + QStringLiteral("abcd"),
         Form::Cipher,
         {{"abcdefgh", true}}},
        {"earlier form of a 5-character password",
         Enciphered("quvak", "hello"),
         Form::Cipher,
         {{"hello", true}, {"HELLO", true}, {"hell", false}}},
        {"earlier form deciphering to nothing",
         Enciphered("quvak", ""),
         Form::Unusable,
         {{"", false}, {"pelto", false}}},
        {"earlier form of another length",
         QStringLiteral("0123456789abcde"),
         Form::Unusable,
         {{"", false}, {"pelto", false}}},
        {"hash",
         QString::fromLatin1(kPeltoHash),
         Form::Hash,
         {{"pelto", true}, {"PELTO", true}, {"pelto ", false}, {"", false}}},
        {"hash with one character of the digest changed",
         QString::fromLatin1(kPeltoHash).replace(QStringLiteral("$kDZX"), QStringLiteral("$kDZY")),
         Form::Hash,
         {{"pelto", false}}},
        {"hash with too few rounds",
         QString::fromLatin1(kPeltoHash)
             .replace(QStringLiteral("$100000$"), QStringLiteral("$99999$")),
         Form::Unusable,
         {{"pelto", false}}},
        {"hash that is not base64",
         QString::fromLatin1(kPeltoHash).replace(QStringLiteral("MDEy"), QStringLiteral("M*Ey")),
         Form::Unusable,
         {{"pelto", false}}},
        {"hash with a part missing",
         QStringLiteral("pbkdf2-sha256$100000$MDEyMzQ1Njc4OWFiY2RlZg=="),
         Form::Unusable,
         {{"pelto", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = SettingsWith(c.stored);
        const CProgramPassword password(*settings);
        EXPECT_EQ(password.StoredForm(), c.form);
        for (const auto& [typed, matches] : c.typed) {
            EXPECT_EQ(password.Verify(QString::fromUtf8(typed)), matches) << '"' << typed << '"';
        }
    }
}

// The cipher key and the default password both come from the settings. A new CProgramPassword is
// built for each check, so the results do not depend on when an existing object reads them.
TEST_F(ProgramPasswordTest, TheInstallationsSettingsAreUsed) {
    // The earlier form under another cipher key.
    auto s = SettingsWith(Enciphered("other", "abcdefgh"), QStringLiteral("other"));
    EXPECT_TRUE(CProgramPassword(*s).Verify(QStringLiteral("abcdefgh")));
    // Only the key changes; the stored text stays as it was. The refusal that follows therefore
    // comes from deciphering under the wrong key.
    s->SetString(QLatin1String(platform::Settings::kCipherKey), QStringLiteral("quvak"));
    EXPECT_FALSE(CProgramPassword(*s).Verify(QStringLiteral("abcdefgh")));

    // Another default password; an empty one opens nothing.
    auto d = SettingsWith(std::nullopt);
    d->SetString(QLatin1String(platform::Settings::kDefaultPassword), QStringLiteral("start"));
    EXPECT_TRUE(CProgramPassword(*d).Verify(QStringLiteral("START")));
    EXPECT_FALSE(CProgramPassword(*d).Verify(QStringLiteral("pelto")));
    // No password is stored and the default is empty, so the form is Unusable, not Default. Typing
    // nothing must not count as equal to that empty default.
    d->SetString(QLatin1String(platform::Settings::kDefaultPassword), QString());
    EXPECT_EQ(CProgramPassword(*d).StoredForm(), Form::Unusable);
    EXPECT_FALSE(CProgramPassword(*d).Verify(QString()));
}

// Storing writes a salted hash of the lower-cased password, and the earlier
// form is gone: it no longer unlocks, the new password does in any case.
TEST_F(ProgramPasswordTest, StoreReplacesTheEarlierFormWithAHash) {
    auto s = SettingsWith(QString::fromLatin1(kTwelveCharacters));
    CProgramPassword password(*s);
    EXPECT_FALSE(password.Store(QStringLiteral("Abcd")));  // too short: nothing changes
    EXPECT_EQ(s->Password(), QString::fromLatin1(kTwelveCharacters));

    ASSERT_TRUE(password.Store(QStringLiteral("Neues Kennwort 7")));
    const QString stored = s->Password();
    // The lengths follow from base64: a 16-byte salt takes 22 characters and "==", and a 32-byte
    // SHA-256 digest takes 43 and "=". Store uses 600000 rounds, more than the 100000 of the hash
    // above, which is accepted as well.
    const QRegularExpression format(
        QStringLiteral("^pbkdf2-sha256\\$600000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    EXPECT_TRUE(format.match(stored).hasMatch()) << stored.toStdString();
    // The same object that did the storing already reports the new form; it need not be built
    // again.
    EXPECT_EQ(password.StoredForm(), Form::Hash);

    // Another program reading the same file.
    const platform::Settings other(s->FileName());
    // s is still alive here, so the new value cannot be waiting for its destructor to be written.
    EXPECT_EQ(other.Password(), stored);
    const CProgramPassword reader(*s);
    EXPECT_TRUE(reader.Verify(QStringLiteral("NEUES KENNWORT 7")));
    EXPECT_FALSE(reader.Verify(QStringLiteral("kestrin12345")));

    // Each hash has its own salt.
    EXPECT_NE(CProgramPassword::Hash(QStringLiteral("pelto"), CProgramPassword::kFewestIterations),
              CProgramPassword::Hash(QStringLiteral("pelto"), CProgramPassword::kFewestIterations));
}

// A settings file that cannot be read holds no password at all: the default
// one never opens the lock in its place. A large one is read whole.
TEST_F(ProgramPasswordTest, AnUnreadableSettingsFileNeverGivesTheDefault) {
    const QString stored =
        CProgramPassword::Hash(QStringLiteral("kestrel"), CProgramPassword::kFewestIterations);
    // Writes a valid settings file and then pads it with comment lines. The password stands at the
    // top, so even a reader that took only the beginning would find it. A refusal of the largest
    // file thus shows that it is turned down as a whole.
    const auto file = [&](const QString& name, qint64 padding) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // lambda returns the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Config]\nPassword=%1\n").arg(stored).toUtf8());
        // 2 + 1021 + 1 bytes make 1024 a line, so the 2 MiB file gets 2048 of them and the 17 MiB
        // file 17408.
        const QByteArray line = "; " + QByteArray(1021, '-') + "\n";
        for (qint64 n = 0; n < padding; n += line.size()) {
            f.write(line);
        }
        return path;
    };
    struct Case {
        const char* name;
        QString path;
        bool readable;
    };
    // The path exists but cannot be opened as a file, which is a different failure from a file
    // that is not there.
    const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const Case cases[] = {
        {"2 MiB, read whole", file(QStringLiteral("big.ini"), 2 << 20), true},
        {"17 MiB, too large to read", file(QStringLiteral("huge.ini"), 17 << 20), false},
        {"a folder where the file should be", folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Settings settings(c.path);
        const CProgramPassword password(settings);
        // Refused in all three cases, for different reasons: the readable file holds another
        // password, and the other two must not be treated like settings with no password stored.
        EXPECT_FALSE(password.Verify(QStringLiteral("pelto")));
        EXPECT_EQ(password.Verify(QStringLiteral("kestrel")), c.readable);
        // Unusable and not Default is what keeps a failed read apart from an absent value, which
        // would let the default password in.
        EXPECT_EQ(password.StoredForm(), c.readable ? Form::Hash : Form::Unusable);
    }
}

}  // namespace
