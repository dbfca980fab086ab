// Draws the manager's window and dialogs offscreen:
//   QT_QPA_PLATFORM=offscreen KX_PROGRAM_FOLDER=<folder> manzor_screens <output folder>
// The program folder gets its database as Manzor would make it; a DVR is
// added through the server dialog and a virtual server through its dialog,
// so both are saved there. Message boxes are printed instead of shown.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/dialogs/CLoginDlg.h"
#include "manager/devices/CGroupNameDlg.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerEditDlg.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/CVirtualServerDlg.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CAboutDlg.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CPasswordDlg.h"
#include "outside/Servoc/CInfoServer.h"
#include "tools/toolargs/ToolArgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

namespace {

// The folder Shot saves into; main sets it before the first picture is taken.
QString g_out;

// Handling one event can post others, such as a layout followed by a repaint, so the queue is
// worked through five times before a picture is taken.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// Shows the widget, lets it settle and saves what it draws as name.png in the output folder. The
// widget stays visible afterwards. The result is false when the file could not be saved.
bool Shot(QWidget& w, const QString& name) {
    w.show();
    Settle();
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Finds an edit field by its object name, so id 1014 looks for "ctl_1014". A missing field is
// passed over silently, and then shows only as an empty field in the picture.
void SetEdit(QWidget& dlg, int id, const QString& text) {
    if (auto* e = dlg.findChild<QLineEdit*>(QStringLiteral("ctl_%1").arg(id))) {
        e->setText(text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: manzor_screens <output folder>\nSaves pictures of the manager's windows.\n";
    // Checked before QApplication is made, so the usage text can be had without a working display
    // platform.
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    // Set before any dialog exists. The runner answers OK at once, where a real message box would
    // wait for a click that nobody gives in an offscreen run.
    SetManagerMessageRunner(
        [](QWidget*, const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            std::printf("message: %s\n", qPrintable(text));
            return QMessageBox::Ok;
        });

    CManagerDlg::Options options;
    options.programFolder = qEnvironmentVariable("KX_PROGRAM_FOLDER");
    options.viewerCall = true;
    options.autoStart = false;
    CManagerDlg dlg(options);
    dlg.show();
    // The start step is called directly, with autoStart off, so that it has run before the main
    // window is pictured.
    dlg.OnStartTimer();
    bool ok = Shot(dlg, QStringLiteral("dlg_102"));

    {
        // This login is only drawn, never submitted. The block ends the dialog's life before the
        // next window is shown, as the blocks around the other dialogs do.
        CLoginDlg login(
            CLoginDlg::ForManager(), [](const QString&) { return false; }, CLoginDlg::kStartUp,
            &dlg);
        // Shot stands to the left of && so that it runs even after an earlier picture failed; the
        // other way round, one failure would skip all later pictures.
        ok = Shot(login, QStringLiteral("dlg_144")) && ok;
    }
    {
        CPasswordDlg password(dlg.Password(), &dlg);
        ok = Shot(password, QStringLiteral("dlg_142")) && ok;
    }
    {
        CGroupNameDlg name(&dlg, &dlg);
        ok = Shot(name, QStringLiteral("dlg_130")) && ok;
    }
    // A DVR through the server dialog, saved for real.
    CInfoServer* dvr = nullptr;
    {
        CServerEditDlg add(&dlg, &dlg);
        add.show();
        SetEdit(add, 1014, QString::fromUtf8("정문 DVR"));
        SetEdit(add, 1009, QStringLiteral("127.0.0.1"));
        SetEdit(add, 1010, QStringLiteral("4000"));
        SetEdit(add, 1015, QStringLiteral("57193846"));
        add.findChild<QPlainTextEdit*>(QStringLiteral("ctl_1012"))
            ->setPlainText(QString::fromUtf8("정문 경비실"));
        ok = Shot(add, QStringLiteral("dlg_164")) && ok;
        // The picture is taken first, while the typed values are still in the fields. Server() is
        // asked only after OnApply, and its pointer is used long after this dialog is gone.
        add.OnApply();
        dvr = add.Server();
    }
    // Everything below works on this server, so the run stops here instead of going on with a null
    // pointer.
    if (dvr == nullptr) {
        std::fprintf(stderr, "manzor_screens: the DVR was not saved\n");
        return 1;
    }
    // What a login would have told, for the pictures: the channel names are
    // stored, the rest stays in memory.
    dvr->m_strModel = QStringLiteral("8001");
    dvr->m_byRight = 1;
    dvr->m_strMAC = QStringLiteral("00:1A:2B:3C:4D:5E");
    // Ten seconds ago, so the date shown follows the clock and differs from run to run.
    dvr->m_tLastDateTime = QDateTime::currentSecsSinceEpoch() - 10;
    dvr->SetMaxChannel();
    const char* names[] = {"정문", "후문", "주차장", "로비", "창고", "복도 1", "복도 2", "옥상"};
    // The eight names go to channels 0 to 7 in order. The cast relies on each of those entries
    // being a CChannelInfo.
    for (int n = 0; n < 8; ++n) {
        dlg.Store().RenameChannel(static_cast<CChannelInfo*>(dvr->m_pChannel[n]),
                                  QString::fromUtf8(names[n]));
    }

    CInfoServer* virt = nullptr;
    {
        CVirtualServerDlg v(&dlg, &dlg);
        v.SetSettleMs(10);
        v.show();
        QTreeWidget* tree = v.Tree();
        // The tree is walked by position: the first top item, then its first child as the server.
        // That server needs at least four children, since numbers 0, 2 and 3 are ticked below.
        QTreeWidgetItem* server = tree->topLevelItem(0)->child(0);
        for (int n : {0, 2, 3}) {
            server->child(n)->setCheckState(0, Qt::Checked);
        }
        SetEdit(v, 1014, QString::fromUtf8("출입구 모음"));
        ok = Shot(v, QStringLiteral("dlg_168")) && ok;
        v.OnApply();
        virt = v.Server();
    }
    // Unlike the DVR, a virtual server that was not saved does not end the run; only its own
    // picture is left out.
    if (virt != nullptr) {
        virt->SetMaxChannel();
    }

    dlg.SelectServer(dvr);
    dlg.ShowPage(CManagerDlg::kInfoPage);
    dlg.InfoPage()->Fill(dvr);
    ok = Shot(*dlg.InfoPage(), QStringLiteral("dlg_131_dvr")) && ok;
    ok = Shot(dlg, QStringLiteral("dlg_102_dvr")) && ok;
    if (virt != nullptr) {
        // The same page is filled again with the other server, so each picture has to be taken
        // before the next Fill.
        dlg.InfoPage()->Fill(virt);
        ok = Shot(*dlg.InfoPage(), QStringLiteral("dlg_131_virtual")) && ok;
    }
    // The tree is filled anew before the group page is shown, as two servers have been added since
    // the start.
    dlg.FillTree();
    dlg.ShowGroup();
    ok = Shot(*dlg.GroupPage(), QStringLiteral("dlg_165")) && ok;
    {
        CAboutDlg about(&dlg);
        ok = Shot(about, QStringLiteral("dlg_100")) && ok;
    }
    return ok ? 0 : 1;
}
