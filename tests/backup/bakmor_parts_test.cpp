// Parts of Bakmor around the flow: the channel names handed to the backup
// windows, one copy of the program at a time, and the way back from hiding
// where there is no tray.
#include "bakmor_rig.h"

#include "backup/main/CBackupApp.h"
#include "backup/session/BackupChannelName.h"
#include "platform/cp949.h"
#include "platform/file_lock.h"
#include "platform/window_link.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <QElapsedTimer>

#include <cstring>
#include <thread>

namespace backuptest {
namespace {

TEST(BakmorChannelNames, NamesAreBoundedAndCleanedWhateverTheDeviceSent) {
    CInfoServer s;
    // Narrow names of model 8001 fill their 12-byte field without an end.
    std::memset(s.m_szChName[0], 'N', sizeof s.m_szChName[0]);
    const QByteArray korean = platform::ToCp949(QStringLiteral("정문/후문"));
    std::memcpy(s.m_szChName[1], korean.constData(),
                std::min<std::size_t>(korean.size(), sizeof s.m_szChName[1] - 1));
    // Wide names: nine units without an end, and names with path characters.
    for (std::size_t i = 0; i < 9; ++i) {
        s.m_wszChName[2][i] = u'가';
    }
    const std::u16string dots = u"..";
    std::copy(dots.begin(), dots.end(), s.m_wszChName[3]);
    const std::u16string path = u"../a\\b";
    std::copy(path.begin(), path.end(), s.m_wszChName[4]);

    struct Case {
        const char* what;
        int index;
        unsigned model;
        unsigned nameKind;
        QString expect;
    };
    const Case cases[] = {
        {"narrow, no terminator: read within its field", 0, 0x8001, 0, QString(12, QChar('N'))},
        {"narrow CP949 with a separator", 1, 0x8001, 0, QStringLiteral("정문_후문")},
        {"wide for 8001 when the names are wide", 2, 0x8001, 1, QString(8, QChar(u'가'))},
        {"wide, nine units, cut to 16 CP949 bytes", 2, 0x8003, 0, QString(8, QChar(u'가'))},
        {"a name of dots", 3, 0x8002, 0, QStringLiteral("__")},
        {"separators", 4, 0x8002, 0, QStringLiteral(".._a_b")},
        {"no such channel", 16, 0x8002, 0, QString()},
    };
    for (const Case& c : cases) {
        s.m_byNameKind = static_cast<BYTE>(c.nameKind);
        const QString name = BackupChannelName(s, c.index, c.model);
        EXPECT_EQ(name, c.expect) << c.what;
        EXPECT_LE(platform::ToCp949(name).size(), 16) << c.what;
    }
}

TEST(BakmorApp, ASecondCopyEndsQuietly) {
    // The user's private link folder, as the programs make it.
    const QString folder = QFileInfo(CBackupApp::LockPath()).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::FileLock first(CBackupApp::LockPath(), 0);
    ASSERT_TRUE(first.Locked());
    char name[] = "Bakmor";
    char* argv[] = {name, nullptr};
    CBackupApp second;
    // With the lock held it returns at once, without a dialog to wait for.
    EXPECT_EQ(second.InitInstance(1, argv), 0);
}

TEST(BakmorDialog, TheViewerBringsARunningBakmorToTheFront) {
    BakmorRig rig;
    ASSERT_TRUE(rig.dlg->ListenForSiblings());
    rig.dlg->hide();
    // The viewer's "is it running?" from another thread, answered here.
    platform::WindowLinkReply reply;
    std::thread viewer([&reply] {
        reply = platform::SendWindowCopyData(QStringLiteral("Bakmor"), 0, 0x4B585241, {}, 3000);
    });
    QElapsedTimer t;
    t.start();
    while (!rig.dlg->isVisible() && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    viewer.join();
    EXPECT_TRUE(reply.Handled());
    EXPECT_EQ(reply.result, 1u);
    EXPECT_TRUE(rig.dlg->isVisible());
}

TEST(BakmorDialog, HidingWithoutATrayLeavesAWayBack) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        GTEST_SKIP() << "a tray is here; the fallback is not used";
    }
    BakmorRig rig;
    rig.dlg->show();
    rig.dlg->OnHide();
    EXPECT_FALSE(rig.dlg->isVisible());
    QWidget* back = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("tray_15000") && w->isVisible()) {
            back = w;
        }
    }
    ASSERT_NE(back, nullptr);
    auto* show = back->findChild<QPushButton*>(QStringLiteral("cmd_32771"));
    ASSERT_NE(show, nullptr);
    show->click();
    EXPECT_TRUE(rig.dlg->isVisible());
    EXPECT_FALSE(back->isVisible());
}

}  // namespace
}  // namespace backuptest
