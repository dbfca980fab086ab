// Device passwords in ServerList.LoginPW: sealed on every write, opened on
// every read, and a value written in clear by an earlier installation still
// works as the password.
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "db_test_util.h"
#include "viewer/db/CDaoServerListSet.h"

using kxtest::Raw;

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
    CLoginPwCipher::SetKeyFilePath(bad);
    EXPECT_ANY_THROW(AddServer(&t.db, QStringLiteral("x"), QStringLiteral("pw")));
    EXPECT_EQ(kxtest::RawCount(t.path, QStringLiteral("ServerList")), 0);
}
