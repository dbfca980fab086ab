// Device passwords in ServerList.LoginPW: sealed on every write, opened on
// every read, and a value written in clear by an earlier installation still
// works as the password.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/db/CDaoServerListSet.h"
#include "db_test_util.h"
#include "support/file_modes.h"

using kxtest::ModeFolder;
using kxtest::ModeOf;
using kxtest::Raw;
using kxtest::Umask;

namespace {

void AddServer(CDaoDatabase* db, const QString& name, const QString& pw) {
    CDaoServerListSet s(db);
    s.Open();
    s.AddNew();
    s.m_Name = name;
    s.m_LoginID = QStringLiteral("admin");
    s.m_LoginPW = pw;
    s.Update();
    s.Close();
}

QString ReadPw(CDaoDatabase* db, const QString& name) {
    CDaoServerListSet s(db);
    s.SetFilter(QStringLiteral("[Name] = ?"), {name});
    s.Open();
    if (s.GetRecordCount() != 1) {
        ADD_FAILURE() << "no single row for " << name.toStdString();
        return {};
    }
    s.MoveFirst();
    return s.m_LoginPW;
}

QString StoredPw(const QString& path, const QString& name) {
    return Raw(path, QStringLiteral("SELECT LoginPW FROM ServerList WHERE Name = '%1'").arg(name))
        .toString();
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects Qt's messages while alive.
class MessageLog {
public:
    MessageLog() : m_previous(qInstallMessageHandler(&Collect)) { Lines().clear(); }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    QString Text() const { return Lines().join(QLatin1Char('\n')); }

private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
        Lines() << msg;
    }
    QtMessageHandler m_previous;
};

}  // namespace

TEST(LoginPw, PasswordsAreStoredSealedAndReadBackAsTyped) {
    kxtest::TempDb t;
    t.Open();
    const QStringList passwords = {QStringLiteral("57193846"), QStringLiteral("비밀'번호%"),
                                   QString(), QStringLiteral("kxpw1:looks-sealed")};
    for (int i = 0; i < passwords.size(); ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("dvr%1").arg(i);
        AddServer(&t.db, name, passwords[i]);
        const QString stored = StoredPw(t.path, name);
        EXPECT_TRUE(stored.startsWith(QStringLiteral("kxpw1:")));
        if (!passwords[i].isEmpty()) {
            EXPECT_FALSE(stored.contains(passwords[i]));
        }
        EXPECT_LE(stored.size(), 255);  // fits a Jet text column
        EXPECT_EQ(ReadPw(&t.db, name), passwords[i]);
    }
    // A fresh nonce per value: the same password never gives the same text.
    AddServer(&t.db, QStringLiteral("again"), passwords[0]);
    EXPECT_NE(StoredPw(t.path, QStringLiteral("again")), StoredPw(t.path, QStringLiteral("dvr0")));

    const QFileInfo key(CLoginPwCipher::KeyFilePath());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(key.absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LoginPw, APlainValueFromAnEarlierInstallationIsThePasswordAndIsSealedOnTheNextEdit) {
    kxtest::TempDb t;
    t.Open();
    Raw(t.path, QStringLiteral("INSERT INTO ServerList (Name, LoginPW) VALUES ('old', 'molva1')"));
    EXPECT_EQ(ReadPw(&t.db, QStringLiteral("old")), QStringLiteral("molva1"));

    CDaoServerListSet s(&t.db);
    s.Open();
    s.MoveFirst();
    s.Edit();
    s.m_Memo = QStringLiteral("edited");
    s.Update();
    EXPECT_TRUE(StoredPw(t.path, QStringLiteral("old")).startsWith(QStringLiteral("kxpw1:")));
    EXPECT_EQ(ReadPw(&t.db, QStringLiteral("old")), QStringLiteral("molva1"));
}

TEST(LoginPw, ASealedValueThatDoesNotOpenGivesNoPassword) {
    kxtest::TempDb t;
    t.Open();
    AddServer(&t.db, QStringLiteral("a"), QStringLiteral("secret1"));
    const QString sealed = StoredPw(t.path, QStringLiteral("a"));

    QString tampered = sealed;
    const int last = static_cast<int>(tampered.size()) - 3;
    tampered[last] = tampered[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_TRUE(CLoginPwCipher::Reveal(tampered).isEmpty());
    EXPECT_TRUE(CLoginPwCipher::Reveal(QStringLiteral("kxpw1:short")).isEmpty());

    // Another user's key (another key file) cannot open it.
    CLoginPwCipher::SetKeyFilePath(t.dir.filePath(QStringLiteral("other/key")));
    EXPECT_TRUE(CLoginPwCipher::Reveal(sealed).isEmpty());
    EXPECT_EQ(ReadPw(&t.db, QStringLiteral("a")), QString());
}

TEST(LoginPw, AnUnusableKeyFileRefusesTheWriteInsteadOfStoringInClear) {
    kxtest::TempDb t;
    t.Open();
    const QString bad = t.dir.filePath(QStringLiteral("badkey"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("too short");
    f.close();
    // Private to us, so it is refused for its length alone.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    CLoginPwCipher::SetKeyFilePath(bad);
    EXPECT_ANY_THROW(AddServer(&t.db, QStringLiteral("x"), QStringLiteral("pw")));
    EXPECT_EQ(kxtest::RawCount(t.path, QStringLiteral("ServerList")), 0);
}

// The key file is made private in whatever folder it is asked for, without
// taking a shared folder away from its other users, and a key that others
// could have read or replaced is never used.
TEST(LoginPw, TheKeyFileIsPrivateAndAKeyOpenToOthersIsRefused) {
    const Umask noMask(0);  // the modes must come from the code, not the umask
    const QString password = QStringLiteral("57193846");
    struct Case {
        const char* name;
        const char* keyPath;  // below a fresh temporary folder
        const char* made;     // the folders the key's creation must make
        bool sharedFolder;    // "shared" exists beforehand with mode 1777
        mode_t modeAfter;     // given to the key once it is made; 0 keeps it
        bool otherOwner;      // the key is then given to another user
        bool opens;
    };
    // The case that needs root to give the file away comes last: without
    // root it skips, and everything before it has run.
    const Case cases[] = {
        {"key in a shared 1777 folder", "shared/loginpw.key", "", true, 0, false, true},
        {"key in folders made for it", "made/deeper/loginpw.key", "made/deeper", false, 0, false,
         true},
        {"key the owner may only read", "keys/loginpw.key", "keys", false, 0400, false, true},
        {"key readable by all", "keys/loginpw.key", "keys", false, 0644, false, false},
        {"key readable by the group", "keys/loginpw.key", "keys", false, 0640, false, false},
        {"key writable by the group", "keys/loginpw.key", "keys", false, 0620, false, false},
        {"key writable by all", "keys/loginpw.key", "keys", false, 0602, false, false},
        {"key of another user", "keys/loginpw.key", "keys", false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeFolder dir(c.sharedFolder);
        ASSERT_TRUE(dir.IsReady());
        const QString path = dir.FilePath(QLatin1String(c.keyPath));
        CLoginPwCipher::SetKeyFilePath(path);

        const std::optional<QString> sealed = CLoginPwCipher::Protect(password);
        ASSERT_TRUE(sealed.has_value());
        dir.ExpectPrivateFile(path, c.made);
        const QByteArray key = Contents(path);
        EXPECT_EQ(key.size(), 32);

        if (c.modeAfter != 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.modeAfter), 0);
        }
        if (c.otherOwner && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving a file to another user needs root";
        }
        // A new path setting reads the file again, as a program starting would.
        CLoginPwCipher::SetKeyFilePath(path);
        const MessageLog log;
        EXPECT_EQ(CLoginPwCipher::Reveal(*sealed), c.opens ? password : QString());
        EXPECT_EQ(CLoginPwCipher::Protect(password).has_value(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(log.Text().contains(QStringLiteral("is refused: ") + path))
                << log.Text().toStdString();
            EXPECT_TRUE(log.Text().contains(c.otherOwner ? QStringLiteral("another user")
                                                         : QStringLiteral("other users")))
                << log.Text().toStdString();
        }
        // A refused key is left for its owner to look at, not replaced.
        EXPECT_EQ(Contents(path), key);
        EXPECT_EQ(ModeOf(path), c.modeAfter != 0 ? c.modeAfter : 0600u);
    }
}
