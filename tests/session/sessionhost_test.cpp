// sessionhost against devsim, each a process of its own on loopback: the
// live view of a 16-channel DVR, every login failure, a dropped link and a
// muted keep-alive, the sixth connect, an information login, and threads
// and descriptors over connect/disconnect cycles. The devices of a case run
// side by side to keep the test short.
#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The directory of the built programs comes from the environment. Without the variable the path is
// looked for at the root and the start fails.
QString Bin(const char* name) {
    return qEnvironmentVariable("KX_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// One devsim on a free range of loopback ports.
class Device {
public:
    // Tries up to twenty port ranges until a devsim says it is ready. `port` is set only then, so
    // 0 tells the test that no device came up; each test asserts on it before using the device.
    explicit Device(const QStringList& extra, const QString& trace) {
        for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
            // Bases run from 21000 to 21000 + 579 * 20 = 32580 in steps of 20, so two devices
            // either take the same base or have bases at least 20 apart.
            const int base =
                21000 + static_cast<int>(QRandomGenerator::global()->bounded(580)) * 20;
            QStringList args = {"--address",  "127.0.0.1", "--base-port", QString::number(base),
                                "--channels", "16",        "--model",     "8001",
                                "--trace",    trace};
            process.start(Bin("devsim"), args + extra);
            // A program that cannot be started at all will not start on another port either, so
            // the remaining attempts are skipped.
            if (!process.waitForStarted(30000)) {
                return;
            }
            QByteArray out;
            QElapsedTimer t;
            t.start();
            // The ready line may arrive in pieces, so the output is collected and searched as a
            // whole. If the process ends early the loop ends with it, without waiting out the 30
            // seconds.
            while (t.elapsed() < 30000 && process.state() == QProcess::Running) {
                process.waitForReadyRead(50);
                out += process.readAllStandardOutput();
                if (out.contains("devsim: ready")) {
                    port = base;
                    break;
                }
            }
            // The same QProcess is used for the next attempt, and it refuses to start while it is
            // still running, so the old process has to be gone first.
            if (port == 0) {
                process.kill();
                process.waitForFinished(2000);
            }
        }
    }
    ~Device() {
        // Asks the device to end and gives it three seconds before it is killed, so that no
        // process outlives the test.
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    QProcess process;
    int port = 0;
};

// A file that is not there yet gives no lines, so a test may poll a trace before the device has
// written to it.
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A running sessionhost whose output is read as it comes, so that a test
// waits for the lines it is about before it goes on or quits. Socket events
// come with every control message; the flow is the rest.
class Host {
public:
    explicit Host(std::unique_ptr<QProcess> process) : m_process(std::move(process)) {}
    // A failed ASSERT leaves the test without Quit; the host is then killed here. After a Quit
    // that worked there is nothing left to do.
    ~Host() {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(30000);
        }
    }

    // The lines are cut anew from all bytes so far, so a character or a line split between two
    // reads comes out whole once the rest has arrived.
    QStringList Lines() const {
        return QString::fromUtf8(m_out)
            .split('\n', Qt::SkipEmptyParts)
            .filter(QRegularExpression(QStringLiteral("^(?!notice SOCKET)")));
    }
    // The pattern may match anywhere in a line; the tests put ^ in front where it has to be the
    // start.
    qsizetype Count(const QString& pattern) const {
        return Lines().filter(QRegularExpression(pattern)).size();
    }
    // Reads output until done() holds, the host ended or 60 s passed.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        // Takes what has already arrived, so a condition that holds by now returns without
        // waiting. `done` is called once per pass and once more at the end, so whatever it does
        // besides looking is repeated.
        m_out += m_process->readAllStandardOutput();
        while (!done() && t.elapsed() < 60000 && m_process->state() == QProcess::Running) {
            // At most 100 ms per pass, so conditions that look at a device's trace are tried again
            // even while the host itself is silent.
            m_process->waitForReadyRead(100);
            m_out += m_process->readAllStandardOutput();
        }
        // Asked once more, because the last read may have brought the awaited line just as the
        // host ended or the time ran out.
        return done();
    }
    bool WaitForLine(const QString& line) {
        return WaitFor([&] { return Lines().contains(line); });
    }
    void Send(const QString& line) {
        m_process->write(line.toUtf8() + '\n');
        // The test blocks and runs no event loop, so the bytes have to be pushed out here;
        // otherwise the host might wait for a command still in the buffer.
        m_process->waitForBytesWritten(30000);
    }
    // Quits the host and gives all it said.
    QStringList Quit() {
        // The exit code must be 0, and what was written on the way out is read after the end, so
        // the last lines are not lost. Lines and Count still work afterwards; Send has nobody left
        // to talk to.
        Send(QStringLiteral("quit"));
        EXPECT_TRUE(m_process->waitForFinished(60000));
        EXPECT_EQ(m_process->exitCode(), 0) << m_process->readAllStandardError().toStdString();
        m_out += m_process->readAllStandardOutput();
        return Lines();
    }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
};

// Whether every one of the 4 x 4 cells of a screenshot shows a picture.
bool EveryCellShows(const QImage& shot) {
    // Four tiles of 352 x 240 each way make 1408 x 960. An image that was not loaded has no size
    // and fails here, before any pixel is asked for.
    if (shot.size() != QSize(1408, 960)) {
        return false;
    }
    for (int cell = 0; cell < 16; ++cell) {
        // The centre of the cell, row by row: cell 5 is column 1, row 1, so x = 352 + 176 = 528
        // and y = 240 + 120 = 360. Pure black there counts as no picture.
        const QPoint centre((cell % 4) * 352 + 176, (cell / 4) * 240 + 120);
        if (shot.pixelColor(centre) == QColor(Qt::black)) {
            return false;
        }
    }
    return true;
}

qsizetype Answered(const QStringList& trace) {
    return trace.filter(QRegularExpression("^ctl LIVE_CHECK .* answered")).size();
}

class SessionHostTest : public ::testing::Test {
protected:
    SessionHostTest() {
        // The key file lies in the temporary directory of the database, and StartHost passes the
        // same path to the host through the environment.
        keyFile = db.dir.filePath(QStringLiteral("keys/loginpw.key"));
        db.Open();
        texts.Load(&db.db, CUiStringTable::kViewer);
        // One group is made up front, because AddServer files every server under group 1.
        CDaoGroupSet g(&db.db);
        g.Open();
        g.AddNew();
        g.m_Name = QStringLiteral("g");
        g.Update();
        g.Close();
    }

    // A ServerList row; its Index is returned.
    int AddServer(const QString& name, int port, int right = 1, const QString& pw = "pw1",
                  const QString& model = QStringLiteral("8001"), int type = 0) {
        // The defaults make a known device with its model filled in. Right 0 makes a row whose
        // model is still empty, which an information login has to fill, and a type other than 0
        // leaves out the address, as a virtual server has none of its own.
        CDaoServerListSet rs(&db.db);
        rs.Open();
        rs.AddNew();
        rs.m_GroupIndex = 1;
        rs.m_Name = name;
        rs.m_IP = type == 0 ? QStringLiteral("127.0.0.1") : QString();
        rs.m_Type = static_cast<uint8_t>(type);
        rs.m_Port = port;
        rs.m_Model = right != 0 ? model : QString();
        rs.m_LoginID = QStringLiteral("admin");
        rs.m_LoginPW = pw;
        rs.m_Right = static_cast<uint8_t>(right);
        rs.Update();
        const int index = static_cast<int>(rs.GetLastAddedIndex());
        rs.Close();
        return index;
    }

    // Starts sessionhost; it runs until the test quits it.
    std::unique_ptr<Host> StartHost(const QStringList& args) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child alone; the environment of the test process stays as it is.
        env.insert(QStringLiteral("KX_LOGINPW_KEY_FILE"), keyFile);
        process->setProcessEnvironment(env);
        process->start(Bin("sessionhost"), QStringList{"--db", db.path} + args);
        EXPECT_TRUE(process->waitForStarted(30000));
        return std::make_unique<Host>(std::move(process));
    }
    QString Shown(const QString& title, const QString& l1, const QString& l2,
                  const QString& l3) const {
        // All four texts are put in by one call, so a percent sign inside one of them is not
        // replaced by the next.
        return QStringLiteral("shown %1 | %2 | %3 | %4").arg(title, l1, l2, l3);
    }
    QString T(int n) const { return texts.GetAt(n); }
    // The table text holds "%s" where the server name belongs.
    QString Title(int n, const QString& name) const { return T(n).replace("%s", name); }
    QString Trace(const QString& name) const { return db.dir.filePath(name); }

    kxtest::TempDb db;
    QString keyFile;
    CUiStringTable texts;
};

// The issued connection number of the first login in a device trace.
int IssuedNumber(const QStringList& trace, int login = 0) {
    const QRegularExpression re(QStringLiteral("^ctl LOGIN .* ok conn=(\\d+)"));
    int seen = 0;
    for (const QString& line : trace) {
        const auto m = re.match(line);
        // `seen` moves on just for lines that match, so `login` counts successful logins from 0: 1
        // asks for the second one, as after a reconnect. Until it has happened the answer is -1.
        if (m.hasMatch() && seen++ == login) {
            return m.captured(1).toInt();
        }
    }
    return -1;
}

// Channels that asked for live pictures on connection number `conn`.
std::set<int> LiveChannels(const QStringList& trace, int conn) {
    const QRegularExpression re(
        QStringLiteral("^tcp ch=(\\d+) chbyte=0x[0-9A-Fa-f]+ conn=(\\d+) LIVE_NEXT"));
    // A channel asks again for each picture, and the set keeps it once. With the -1 of a login
    // that is still missing no line fits, because the pattern takes digits without a sign, and the
    // set stays empty.
    std::set<int> channels;
    for (const QString& line : trace) {
        const auto m = re.match(line);
        if (m.hasMatch() && m.captured(2).toInt() == conn) {
            channels.insert(m.captured(1).toInt());
        }
    }
    return channels;
}

TEST_F(SessionHostTest, ASixteenChannelDvrShowsSixteenMovingTilesAndIsKeptAlive) {
    Device dvr({"--account", "admin:pw1:1"}, Trace("dvr.trace"));
    ASSERT_NE(dvr.port, 0);
    const int index = AddServer(QStringLiteral("DVR16"), dvr.port);
    auto host = StartHost({"--connect", QString::number(index), "--keep-alive-ms", "400"});
    // Until every cell shows a picture and five keep-alives (400 ms apart)
    // were answered, a screenshot now and then.
    int shots = 0;
    QImage shot;
    EXPECT_TRUE(host->WaitFor([&] {
        // No screenshot is asked for until five keep-alives were answered. After that each pass
        // takes a new one under a new number, so an older file is not mistaken for the latest.
        if (Answered(ReadLines(Trace("dvr.trace"))) < 5) {
            return false;
        }
        const QString path = db.dir.filePath(QStringLiteral("shot%1.png").arg(++shots));
        host->Send(QStringLiteral("shot ") + path);
        // Read once the host has written the whole file (its size holds).
        QElapsedTimer saved;
        saved.start();
        qint64 size = -1;
        while (saved.elapsed() < 30000) {
            QThread::msleep(50);
            const qint64 now = QFileInfo(path).size();
            // The host writes the file while the test looks at it. It counts as complete when two
            // looks 50 ms apart find the same size above 0 and the image loads; with -1 to begin
            // with, the first look cannot pass.
            if (now > 0 && now == size && shot.load(path)) {
                break;
            }
            size = now;
        }
        return EveryCellShows(shot);
    }));
    const QStringList out = host->Quit();
    EXPECT_EQ(out.value(0), "tab 0");
    EXPECT_TRUE(
        out.contains(QStringLiteral("notice LOGIN_OK server=%1 tab=0 lparam=0x0").arg(index)));
    EXPECT_TRUE(out.contains("tabtext 0 DVR16"));
    EXPECT_TRUE(out.contains("log 12 DVR16 "));
    // The order at the end matters: the server's CLOSED comes with tab -1, and "closed" is the
    // very last line.
    EXPECT_EQ(out.value(out.size() - 2),
              QStringLiteral("notice CLOSED server=%1 tab=-1 lparam=0x0").arg(index));
    EXPECT_EQ(out.last(), "closed");

    const QStringList trace = ReadLines(Trace("dvr.trace"));
    const int conn = IssuedNumber(trace);
    ASSERT_GT(conn, 0);
    std::set<int> all;
    for (int ch = 1; ch <= 16; ++ch) {
        all.insert(ch);
    }
    // Compared as a whole set, so a missing channel and one outside 1 to 16 both fail.
    EXPECT_EQ(LiveChannels(trace, conn), all);
    // A live check each period, each answered.
    EXPECT_GE(Answered(trace), 5);

    // Every one of the 4 x 4 cells shows a picture.
    ASSERT_EQ(shot.size(), QSize(1408, 960));
    // The wait already asked this of the same image. Here it is asked per cell, so that a failure
    // names the tile that stayed black.
    for (int cell = 0; cell < 16; ++cell) {
        const QPoint centre((cell % 4) * 352 + 176, (cell / 4) * 240 + 120);
        EXPECT_NE(shot.pixelColor(centre), QColor(Qt::black)) << cell;
    }
}

TEST_F(SessionHostTest, EachLoginFailureShowsItsTextAndIsLogged) {
    // Each row gives the device arguments that provoke one failure and the number of the text
    // expected for it. AddServer logs in with "pw1", so an account with another password is
    // refused for the first row, while the rest have a matching account and fail for the reason in
    // their other arguments.
    const struct {
        QStringList args;
        int text;
    } cases[] = {
        {{"--account", "admin:other:1"}, 165},
        {{"--account", "admin:pw1:1", "--max-sessions", "0"}, 166},
        {{"--account", "admin:pw1:1", "--busy"}, 167},
        {{"--account", "admin:pw1:1", "--versions", "2-2"}, 168},
        {{"--account", "admin:pw1:1", "--silent"}, 169},
    };
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<QString> names;
    // All devices and hosts are started before any is waited for, so the five-second silence of
    // the last one runs alongside the others.
    for (const auto& c : cases) {
        devices.push_back(std::make_unique<Device>(c.args, Trace(QString("fail%1").arg(c.text))));
        ASSERT_NE(devices.back()->port, 0);
        names.push_back(QStringLiteral("DVR%1").arg(c.text));
        const int index = AddServer(names.back(), devices.back()->port);
        // The silent device is given up after 5 s: short for the test, long
        // enough for the others' answers on a loaded machine.
        hosts.push_back(
            StartHost({"--connect", QString::number(index), "--login-timeout-ms", "5000"}));
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const QString message = T(cases[i].text);
        // The notice and the log entry are separate lines and may come in separate reads, so both
        // have to be there before the host is told to quit.
        EXPECT_TRUE(hosts[i]->WaitFor([&] {
            const QStringList lines = hosts[i]->Lines();
            return lines.contains(Shown(Title(164, names[i]), "", message, "")) &&
                   lines.contains(QStringLiteral("log 15 %1 %2").arg(names[i], message));
        })) << hosts[i]->Lines().join(QLatin1Char('\n')).toStdString();
        const QStringList out = hosts[i]->Quit();
        EXPECT_TRUE(out.contains(Shown(Title(164, names[i]), "", message, "")));
        EXPECT_TRUE(out.contains(QStringLiteral("log 15 %1 %2").arg(names[i], message)));
        // After the failure the tab carries its neutral name again and not that of the server that
        // refused.
        EXPECT_TRUE(out.contains("tabtext 0 Server 1"));
        EXPECT_FALSE(out.filter("LOGIN_OK").size());
        EXPECT_EQ(out.last(), "closed");
    }
}

TEST_F(SessionHostTest, ADroppedLinkAndAMutedKeepAliveReconnectAndThePicturesComeBack) {
    const QString drop = db.dir.filePath("drop.script");
    const QString mute = db.dir.filePath("mute.script");
    // One device drops the link itself. The other goes silent on its keep-alive after raising an
    // event, so the host has to notice the loss on its own. Both must end in the same reconnect.
    for (const auto& [path, text] :
         {std::pair{drop, "300 drop\n"}, std::pair{mute, "100 event 5 1\n300 mute 0\n"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Device dropping({"--account", "admin:pw1:1", "--script", drop}, Trace("drop.trace"));
    Device muted({"--account", "admin:pw1:1", "--script", mute}, Trace("mute.trace"));
    ASSERT_NE(dropping.port, 0);
    ASSERT_NE(muted.port, 0);
    const int a = AddServer(QStringLiteral("A"), dropping.port);
    const int b = AddServer(QStringLiteral("B"), muted.port);
    auto hostA = StartHost({"--connect", QString::number(a), "--keep-alive-ms", "300"});
    auto hostB = StartHost({"--connect", QString::number(b), "--keep-alive-ms", "300"});
    for (auto [host, name, index, trace] : {std::tuple{hostA.get(), "A", a, "drop.trace"},
                                            std::tuple{hostB.get(), "B", b, "mute.trace"}}) {
        SCOPED_TRACE(name);
        // Until the second login's pictures were asked for on every channel.
        EXPECT_TRUE(host->WaitFor([&, host = host, trace = trace] {
            // The second LOGIN_OK is the one after the reconnect. Checking it first spares reading
            // the trace while the host is still on its first login.
            if (host->Count("^notice LOGIN_OK") < 2) {
                return false;
            }
            const QStringList t = ReadLines(Trace(trace));
            const int second = IssuedNumber(t, 1);
            return second > 0 && LiveChannels(t, second).size() == 16u;
        }));
        const QStringList out = host->Quit();
        const QString server = QStringLiteral("server=%1 tab=0").arg(index);
        // Event notices are taken out because they may fall between the others; what is left must
        // come as login, disconnect, reconnect, login.
        const QStringList flow = out.filter(QRegularExpression("^notice (?!EVENT)"));
        // Asserted and not just expected, since the lines below index the first four entries and
        // the last.
        ASSERT_GE(flow.size(), 5);
        EXPECT_EQ(flow[0], QStringLiteral("notice LOGIN_OK %1 lparam=0x0").arg(server));
        EXPECT_EQ(flow[1], QStringLiteral("notice DISCONNECTED %1 lparam=0x0").arg(server));
        EXPECT_EQ(flow[2], QStringLiteral("notice RECONNECT %1 lparam=0x0").arg(server));
        EXPECT_EQ(flow[3], QStringLiteral("notice LOGIN_OK %1 lparam=0x0").arg(server));
        EXPECT_TRUE(flow.last().startsWith("notice CLOSED"));
        // The muted device raised an event on its channel 5 first.
        EXPECT_EQ(out.contains("indicator 4 1"), QString(name) == "B");
        EXPECT_TRUE(out.contains(
            Shown(QStringLiteral("%1 Live %2").arg(name, T(170)), T(171), T(172), "")));
        const QStringList t = ReadLines(Trace(trace));
        const int second = IssuedNumber(t, 1);
        ASSERT_GT(second, 0);
        EXPECT_EQ(LiveChannels(t, second).size(), 16u);
    }
}

TEST_F(SessionHostTest, TheSixthConnectFindsNoTabAndAnInformationLoginLeavesTabZeroAlone) {
    Device dvr({"--account", "admin:pw1:1", "--mac", "02:00:00:00:ab:cd"}, Trace("six.trace"));
    ASSERT_NE(dvr.port, 0);
    std::vector<int> rows;
    // All six rows lead to the same device, so what stops the sixth is the number of tabs and not
    // a device that is missing.
    for (int i = 1; i <= 6; ++i) {
        rows.push_back(AddServer(QStringLiteral("D%1").arg(i), dvr.port));
    }
    // Right 0 leaves the row without a model, which is what the information login below fills in.
    const int fresh = AddServer(QStringLiteral("NEW"), dvr.port, 0);
    auto host = StartHost({"--connect", QString::number(rows[0])});
    ASSERT_TRUE(host->WaitForLine(
        QStringLiteral("notice LOGIN_OK server=%1 tab=0 lparam=0x0").arg(rows[0])));
    // Sent while tab 0 is logged in, and waited for until its link is closed, so that it cannot
    // mix with the connects that follow.
    host->Send(QStringLiteral("click %1").arg(fresh));
    ASSERT_TRUE(
        host->WaitForLine(QStringLiteral("notice CLOSED server=%1 tab=0 lparam=0x0").arg(fresh)));
    for (int i = 1; i < 6; ++i) {
        host->Send(QStringLiteral("connect %1").arg(rows[static_cast<std::size_t>(i)]));
    }
    // Four more tabs log in; the sixth finds none free.
    EXPECT_TRUE(host->WaitFor([&] {
        // Five entries of log 12 are the logins of D1 to D5; D6 must have had its notice too,
        // since the order of the two is not fixed.
        return host->Count("^log 12 ") >= 5 &&
               host->Lines().contains(Shown(Title(164, "D6"), "", T(175), T(176)));
    }));
    const QStringList out = host->Quit();
    EXPECT_TRUE(out.contains(Shown(Title(164, "D6"), "", T(175), T(176))));
    // The information login: its row written, its link closed, tab 0 kept.
    const int at =
        out.indexOf(QStringLiteral("notice LOGIN_OK server=%1 tab=0 lparam=0x0").arg(fresh));
    ASSERT_GE(at, 0);
    // The two lines must follow the login directly: first the new image for the row, then the
    // close. A line in between would mean that the login did more than fetch information.
    EXPECT_EQ(out.value(at + 1), QStringLiteral("image %1 2").arg(fresh));
    EXPECT_EQ(out.value(at + 2),
              QStringLiteral("notice CLOSED server=%1 tab=0 lparam=0x0").arg(fresh));
    // Just two titles for tab 0, the waiting text and then D1. The information login reports tab 0
    // in its notices but must not rename it.
    EXPECT_EQ(out.filter(QRegularExpression("^tabtext 0 ")),
              (QStringList{"tabtext 0 " + T(174), "tabtext 0 D1"}));
    EXPECT_EQ(kxtest::Raw(db.path,
                          QString("SELECT [Right] FROM ServerList WHERE [Index] = %1").arg(fresh))
                  .toInt(),
              1);
    // The device gives its address in small letters and the row keeps it in capitals.
    EXPECT_EQ(
        kxtest::Raw(db.path, QString("SELECT MAC FROM ServerList WHERE [Index] = %1").arg(fresh))
            .toString(),
        "02:00:00:00:AB:CD");
    EXPECT_EQ(
        kxtest::Raw(db.path, QString("SELECT Model FROM ServerList WHERE [Index] = %1").arg(fresh))
            .toString(),
        "8001");
    // Five tabs in use, then every one closed, CLOSED before the end.
    EXPECT_EQ(out.filter(QRegularExpression("^log 12 ")).size(), 5);
    // Five tabs and the one information login. The refused sixth connect opened no link and so has
    // none to close.
    EXPECT_EQ(out.filter(QRegularExpression("^notice CLOSED")).size(), 6);
    EXPECT_EQ(out.last(), "closed");
}

// A virtual server over three real DVRs: one login each with the device
// account of the settings (the temporary profile keeps its defaults), each
// kept alive, each real channel on its place.
TEST_F(SessionHostTest, AVirtualServerLogsInOnceToEachRealServerAndKeepsEachAlive) {
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<int> real;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(std::make_unique<Device>(QStringList{"--account", "molva:57193846:1"},
                                                   Trace(QString("real%1").arg(i))));
        ASSERT_NE(devices.back()->port, 0);
        real.push_back(AddServer(QStringLiteral("R%1").arg(i), devices.back()->port));
    }
    // The row has port 0, no address and no password; all of that has to come from the real
    // servers and the settings.
    const int virt = AddServer(QStringLiteral("VIRT"), 0, 1, QString(), QStringLiteral("FF00"), 1);
    // Places 0-8 show channels 1-3 of the three, places 9-15 are not in use.
    CDaoChannelSet rs(&db.db);
    rs.Open();
    for (int place = 0; place < 16; ++place) {
        rs.AddNew();
        rs.m_CHIndex = static_cast<uint8_t>(place);
        rs.m_ServerIndex = virt;
        rs.m_Name = QStringLiteral("V%1").arg(place);
        // The places take turns over the servers, then move on a channel: place 7 shows channel
        // index 7 / 3 = 2 of server 7 % 3 = 1. Places 9 to 15 are given channels as well, index 3
        // and up, so a request for channel 4 would show that the use flag was ignored.
        rs.m_Real_CHIndex = static_cast<uint8_t>(place / 3);
        rs.m_Real_Server = real[static_cast<std::size_t>(place % 3)];
        rs.m_UseChannel = place < 9 ? 1 : 0;
        rs.Update();
    }
    rs.Close();
    auto host = StartHost({"--connect", QString::number(virt), "--keep-alive-ms", "400"});
    // Until each real server answered four keep-alives and was asked for
    // its three channels' pictures.
    EXPECT_TRUE(host->WaitFor([&] {
        for (int i = 0; i < 3; ++i) {
            const QStringList t = ReadLines(Trace(QString("real%1").arg(i)));
            // Before the login the number is -1 and no channel is found, so the wait simply goes
            // on.
            if (Answered(t) < 4 || LiveChannels(t, IssuedNumber(t)).size() < 3) {
                return false;
            }
        }
        return true;
    }));
    const QStringList out = host->Quit();
    EXPECT_EQ(out.filter(QRegularExpression("^notice LOGIN_OK")).size(), 3);
    EXPECT_EQ(out.filter("log 12 VIRT").size(), 3);
    EXPECT_TRUE(out.contains("tabtext 0 VIRT"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QStringList t = ReadLines(Trace(QString("real%1").arg(i)));
        // Exactly one login per device although three places use it; a login for every place would
        // give three here.
        EXPECT_EQ(t.filter(QRegularExpression("^ctl LOGIN account=molva mode=1 ok")).size(), 1);
        EXPECT_GE(Answered(t), 4);
        // Trace channels count from 1, so the indices 0 to 2 in the table are 1 to 3 here.
        EXPECT_EQ(LiveChannels(t, IssuedNumber(t)), (std::set<int>{1, 2, 3}));
    }
    EXPECT_EQ(out.last(), "closed");
}

TEST_F(SessionHostTest, ConnectDisconnectCyclesGiveBackThreadsAndDescriptors) {
    Device dvr({"--account", "admin:pw1:1"}, Trace("cycles.trace"));
    ASSERT_NE(dvr.port, 0);
    const int index = AddServer(QStringLiteral("C"), dvr.port);
    // Started without a server, so the first statistics line is taken before any connect and
    // serves as the mark to come back to.
    auto host = StartHost({});
    const auto stats = [&] { return host->Lines().filter(QRegularExpression("^stats ")); };
    host->Send(QStringLiteral("stats"));
    ASSERT_TRUE(host->WaitFor([&] { return stats().size() == 1; }));
    // Each cycle connects, waits for the login and its pictures' first
    // request, disconnects and waits for the close.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        host->Send(QStringLiteral("connect %1").arg(index));
        ASSERT_TRUE(host->WaitFor([&] {
            if (host->Count("^notice LOGIN_OK") < i + 1) {
                return false;
            }
            const QStringList t = ReadLines(Trace("cycles.trace"));
            // Every cycle logs in anew, so the number of login i is looked up and just the
            // requests made on it are counted; earlier cycles cannot fulfil the condition.
            const int conn = IssuedNumber(t, i);
            return conn > 0 && LiveChannels(t, conn).size() == 16u;
        }));
        host->Send(QStringLiteral("disconnect %1").arg(index));
        // The close must be seen before the next connect, so the cycles do not overlap.
        ASSERT_TRUE(host->WaitFor([&] { return host->Count("^notice CLOSED") == i + 1; }));
        host->Send(QStringLiteral("tab 0"));
    }
    // The streams close after the device confirms the close; look again
    // until they have (or 30 looks went by).
    for (int look = 1; look <= 30 && !stats().mid(1).contains(stats()[0]); ++look) {
        QThread::msleep(200);
        host->Send(QStringLiteral("stats"));
        ASSERT_TRUE(host->WaitFor([&] { return stats().size() == look + 1; }));
    }
    const QStringList out = host->Quit();
    // A thread or descriptor left behind by each of the eight cycles would keep the numbers apart
    // from the first line, and then all collected lines are printed.
    EXPECT_TRUE(stats().mid(1).contains(stats()[0])) << stats().join(", ").toStdString();
    EXPECT_EQ(out.filter(QRegularExpression("^notice LOGIN_OK")).size(), 8);
    EXPECT_EQ(out.filter(QRegularExpression("^notice CLOSED")).size(), 8);
}

}  // namespace
