// The password prompt of both programs, found by its control ids: texts by
// program and mode, a typed password in any case against the program
// password, the mismatch text, and the keys.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "common/CProgramPassword.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "db/db_test_util.h"
#include "platform/settings.h"

namespace {

// Each test gets its own settings file in a fresh folder, so no stored password carries over and
// the built-in one applies until a test stores another.
class LoginDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Open();
        settings = std::make_unique<platform::Settings>(dir.filePath(QStringLiteral("k.ini")));
        password = std::make_unique<CProgramPassword>(*settings);
        // The runner collects the message texts in shown, which lets a test read them after a
        // click.
        CLoginDlg::SetMessageRunner([this](QWidget*, const QString& text) { shown << text; });
    }
    void TearDown() override {
        // The runner belongs to the class and holds this fixture's pointer, so it has to go before
        // the fixture does. The text table is shared in the same way and is emptied for the next
        // test.
        CLoginDlg::SetMessageRunner({});
        CUiStringTable::Instance().RemoveAll();
    }
    void LoadTexts(int program) { CUiStringTable::Instance().Load(&db.db, program); }

    // The check calls Verify at the moment of the click, on the fixture's password object, so the
    // dialog must not outlive the fixture.
    std::unique_ptr<CLoginDlg> Make(const CLoginDlg::Params& params, CLoginDlg::Mode mode) {
        auto dlg = std::make_unique<CLoginDlg>(
            params, [this](const QString& typed) { return password->Verify(typed); }, mode);
        dlg->show();
        return dlg;
    }

    // Finds a control by its object name, built from the id, and by its type. A missing one is
    // reported with its id before the caller uses the pointer; ASSERT is not possible in a
    // function that returns a value.
    template <class T>
    static T* Ctl(const QWidget& dlg, int id) {
        T* w = dlg.findChild<T*>(QStringLiteral("ctl_%1").arg(id));
        EXPECT_NE(w, nullptr) << "no control " << id;
        return w;
    }

    kxtest::TempDb db;
    QTemporaryDir dir;
    std::unique_ptr<platform::Settings> settings;
    // Declared after settings, which it is built on, so it is destroyed first.
    std::unique_ptr<CProgramPassword> password;
    QStringList shown;
};

// The viewer uses one dialog for both modes and changes only the caption, 22 at start-up and 21
// for unlocking. The manager has another dialog with its own texts throughout.
TEST_F(LoginDlgTest, EachProgramShowsItsOwnDialogAndTexts) {
    struct Case {
        const char* name;
        int program;
        CLoginDlg::Params params;
        CLoginDlg::Mode mode;
        const char* object;
        int caption, label, ok, cancel;
    };
    const Case cases[] = {
        {"viewer start-up", CUiStringTable::kViewer, CLoginDlg::ForViewer(), CLoginDlg::kStartUp,
         "dlg_133", 22, 23, 13, 14},
        {"viewer unlock", CUiStringTable::kViewer, CLoginDlg::ForViewer(), CLoginDlg::kUnlock,
         "dlg_133", 21, 23, 13, 14},
        {"manager start-up", CUiStringTable::kManager, CLoginDlg::ForManager(), CLoginDlg::kStartUp,
         "dlg_144", 26, 19, 27, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds one program's texts at a time, so it is loaded before the dialog is made
        // and stays in place for the comparison.
        LoadTexts(c.program);
        auto dlg = Make(c.params, c.mode);
        EXPECT_EQ(dlg->objectName(), QString::fromLatin1(c.object));
        EXPECT_EQ(dlg->windowTitle(), UiText(c.caption));
        // Without this, a table that failed to load would let two empty captions pass as equal.
        EXPECT_FALSE(UiText(c.caption).isEmpty());
        EXPECT_EQ(Ctl<QLabel>(*dlg, 1234)->text(), UiText(c.label));
        EXPECT_EQ(Ctl<QPushButton>(*dlg, 1)->text(), UiText(c.ok));
        EXPECT_EQ(Ctl<QPushButton>(*dlg, 2)->text(), UiText(c.cancel));
        EXPECT_EQ(Ctl<QLineEdit>(*dlg, 1054)->echoMode(), QLineEdit::Password);
    }
}

// Case is ignored, but nothing else is: a missing last letter, a trailing space and an empty field
// are all refused.
TEST_F(LoginDlgTest, TypedPasswordInAnyCaseUnlocksAndAWrongOneShowsTheMismatchText) {
    struct Case {
        const char* typed;
        bool opens;
    };
    const Case cases[] = {{"pelto", true}, {"PELTO", true},   {"PeLtO", true},
                          {"pelt", false}, {"pelto ", false}, {"", false}};
    LoadTexts(CUiStringTable::kViewer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list belongs to the fixture and would otherwise carry messages over from the round
        // before.
        shown.clear();
        auto dlg = Make(CLoginDlg::ForViewer(), CLoginDlg::kStartUp);
        Ctl<QLineEdit>(*dlg, 1054)->setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(Ctl<QPushButton>(*dlg, 1), Qt::LeftButton);
        if (c.opens) {
            EXPECT_EQ(dlg->result(), CLoginDlg::IDOK);
            EXPECT_FALSE(dlg->isVisible());
            EXPECT_TRUE(shown.isEmpty());
        } else {
            EXPECT_TRUE(dlg->isVisible()) << "a wrong password keeps the prompt open";
            // Exactly one message is expected, and the check has to stop the test before the list
            // is indexed.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0], UiText(165));
        }
    }
}

// Storing a password puts the built-in one out of use, which is why the first try is refused. The
// manager's mismatch text is 191, where the viewer's is 165.
TEST_F(LoginDlgTest, StoredHashedPasswordIsCheckedAndTheManagerShowsItsOwnMismatchText) {
    ASSERT_TRUE(password->Store(QStringLiteral("Secret7")));
    LoadTexts(CUiStringTable::kManager);
    auto dlg = Make(CLoginDlg::ForManager(), CLoginDlg::kStartUp);
    Ctl<QLineEdit>(*dlg, 1054)->setText(QStringLiteral("pelto"));
    QTest::mouseClick(Ctl<QPushButton>(*dlg, 1), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], UiText(191));
    EXPECT_TRUE(dlg->isVisible());

    // The same prompt takes a second try after a refusal, and the stored password matches in other
    // letter case too.
    Ctl<QLineEdit>(*dlg, 1054)->setText(QStringLiteral("SECRET7"));
    QTest::mouseClick(Ctl<QPushButton>(*dlg, 1), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), CLoginDlg::IDOK);
}

// A plain QDialog closes on Esc, so the prompt has to swallow that key itself or it could be
// dismissed without a password or the Cancel button.
TEST_F(LoginDlgTest, EscIsSwallowedEnterInTheFieldIsOkAndCancelEndsWithCancel) {
    LoadTexts(CUiStringTable::kViewer);
    auto dlg = Make(CLoginDlg::ForViewer(), CLoginDlg::kUnlock);
    auto* edit = Ctl<QLineEdit>(*dlg, 1054);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());

    edit->setText(QStringLiteral("nope1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    // The count covers both keys so far: Esc brought no message, and Enter ran the check once.
    EXPECT_EQ(shown.size(), 1);

    edit->setText(QStringLiteral("Pelto"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), CLoginDlg::IDOK);

    auto again = Make(CLoginDlg::ForViewer(), CLoginDlg::kUnlock);
    // The field holds a right password, so the result shows that Cancel ends the prompt without
    // looking at it.
    Ctl<QLineEdit>(*again, 1054)->setText(QStringLiteral("pelto"));
    QTest::mouseClick(Ctl<QPushButton>(*again, 2), Qt::LeftButton);
    EXPECT_EQ(again->result(), CLoginDlg::IDCANCEL);
}

}  // namespace
