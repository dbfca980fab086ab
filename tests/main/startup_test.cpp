// The start-up command line and the launch token: "MANACALL" skips the
// password prompt only exactly as written and only with a token the
// launcher confirms once, over the window link.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/CLaunchToken.h"
#include "platform/window_link.h"
#include "viewer/main/StartupCommand.h"

namespace {

// Window titles live in a runtime folder of this test's own, apart from
// other tests running beside it.
class PrivateRuntime : public ::testing::Environment {
public:
    // The old value is read before the new one is set, because TearDown puts it back.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
// Registered while the statics are set up, so its SetUp runs before the first test opens a window
// link. Google Test owns the object and deletes it.
const auto* const kPrivateRuntime = ::testing::AddGlobalTestEnvironment(new PrivateRuntime);

// The launcher's window on this thread; the question comes from another
// thread, as from another program.
class Launcher {
public:
    explicit Launcher(const QString& title)
        : m_listener([this](const platform::WindowFrame& frame) {
              // Stays 0 for a frame that is not a token question, because HandleFrame leaves the
              // answer alone then.
              std::uint32_t answer = 0;
              m_tokens.HandleFrame(frame, &answer);
              return answer;
          }) {
        EXPECT_EQ(m_listener.Listen(title), platform::WindowLinkListener::ListenStatus::Listening);
    }
    CLaunchToken& Tokens() { return m_tokens; }

private:
    // Declared before the listener, whose callback uses it: the tokens exist before the first
    // frame can arrive and outlive the listener.
    CLaunchToken m_tokens;
    platform::WindowLinkListener m_listener;
};

// Asks from a second thread while this one runs the event loop. The launcher's window lives on
// this thread, so a question asked from here would wait for an answer that only this thread can
// give.
bool SkipsOverTheLink(const QStringList& argv, const QString& token) {
    // -1 means no answer yet; 0 and 1 are the two answers.
    std::atomic<int> result{-1};
    std::thread asker([&] {
        result = kxstart::SkipsLogin(kxstart::CommandLineOf(argv), token, [](const QString& t) {
            return CLaunchToken::AskLauncher(QString::fromLatin1(kxstart::kManagerTitle), t, 3000);
        });
    });
    while (result.load() < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Joined only once the result is in: an earlier join would stop the event loop that the
    // question depends on.
    asker.join();
    return result.load() == 1;
}

TEST(StartupCommand, ManagerCallNeedsTheExactLineAndAFreshToken) {
    Launcher manager(QString::fromLatin1(kxstart::kManagerTitle));
    const QString prog = QStringLiteral("Kestrin");
    struct Case {
        const char* name;
        QStringList argv;
        enum { Fresh, None, Forged } token;
        bool skips;
    };
    const Case cases[] = {
        {"exact with token", {prog, QStringLiteral("MANACALL")}, Case::Fresh, true},
        {"leading blank", {prog, QStringLiteral(" MANACALL")}, Case::Fresh, false},
        {"lower case", {prog, QStringLiteral("manacall")}, Case::Fresh, false},
        {"more words", {prog, QStringLiteral("MANACALL"), QStringLiteral("x")}, Case::Fresh, false},
        {"no line", {prog}, Case::Fresh, false},
        {"no token", {prog, QStringLiteral("MANACALL")}, Case::None, false},
        {"forged token", {prog, QStringLiteral("MANACALL")}, Case::Forged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString token;
        // The wrong lines get a good token too, so the line alone can be the reason for their
        // refusal.
        if (c.token == Case::Fresh) {
            token = manager.Tokens().Issue();
            ASSERT_EQ(token.size(), CLaunchToken::kTokenLength);
        } else if (c.token == Case::Forged) {
            // A real token is outstanding while the question carries another of the right length
            // and letters, so it fails for not matching and not for its form.
            manager.Tokens().Issue();
            token = QString(CLaunchToken::kTokenLength, QLatin1Char('a'));
        }
        EXPECT_EQ(SkipsOverTheLink(c.argv, token), c.skips);
    }
}

TEST(StartupCommand, ATokenIsConfirmedOnceAndNoLauncherConfirmsNothing) {
    QString token;
    {
        // The inner braces end this launcher before the last question is asked.
        Launcher manager(QString::fromLatin1(kxstart::kManagerTitle));
        token = manager.Tokens().Issue();
        const QStringList argv{QStringLiteral("Kestrin"), QStringLiteral("MANACALL")};
        EXPECT_TRUE(SkipsOverTheLink(argv, token));
        EXPECT_FALSE(SkipsOverTheLink(argv, token)) << "a replayed token";
    }
    // The launcher is gone: nobody to ask.
    EXPECT_FALSE(SkipsOverTheLink({QStringLiteral("Kestrin"), QStringLiteral("MANACALL")}, token));
}

TEST(LaunchToken, TokensAreRandomAndGoStale) {
    // The token store reads this variable as its clock, so moving it ages the tokens without any
    // waiting.
    auto now = std::chrono::steady_clock::time_point{};
    CLaunchToken tokens([&] { return now; });
    const QString a = tokens.Issue();
    const QString b = tokens.Issue();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.contains(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))));
    // One second past the lifetime is too old, while c below is confirmed at exactly the lifetime:
    // the limit itself still counts as fresh.
    now += CLaunchToken::kLifetime + std::chrono::seconds(1);
    EXPECT_FALSE(tokens.Confirm(a)) << "too old";
    const QString c = tokens.Issue();
    now += CLaunchToken::kLifetime;
    EXPECT_TRUE(tokens.Confirm(c));
    // The clock has not moved since the line above, so this fails because the token is used up and
    // not because of its age.
    EXPECT_FALSE(tokens.Confirm(c));
    EXPECT_FALSE(tokens.Confirm(c.left(63)));
    EXPECT_FALSE(tokens.Confirm(QString()));

    // Other window link messages are not the token's.
    platform::WindowFrame other;
    other.dwData = 7;
    // A value no answer would have by chance; finding it unchanged shows that a foreign frame
    // writes nothing.
    std::uint32_t answer = 99;
    EXPECT_FALSE(tokens.HandleFrame(other, &answer));
    EXPECT_EQ(answer, 99u);
}

TEST(LaunchToken, TheStartedProgramTakesItsTokenOutOfTheEnvironment) {
    ::setenv(CLaunchToken::kEnvironmentName, "abc", 1);
    EXPECT_EQ(CLaunchToken::TakeFromEnvironment(), QStringLiteral("abc"));
    // Null means the variable is gone and not merely empty, so programs started later do not
    // inherit the token.
    EXPECT_EQ(std::getenv(CLaunchToken::kEnvironmentName), nullptr);
    EXPECT_EQ(CLaunchToken::TakeFromEnvironment(), QString());
}

}  // namespace
