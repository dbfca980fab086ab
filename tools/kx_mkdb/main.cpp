// Makes a program folder's Manzor.mdb from the built-in schema and seed.
//   kx_mkdb [--fresh] [--demo-server NAME,ADDRESS,PORT,ID,PASSWORD] <path>
// --fresh replaces an existing file (and its WAL side files) with a new one.
// --demo-server adds one server, the device simulator's 16-channel DVR
// (model 8001), to a device list that has none; a list that already holds a
// server is left as it is. The password is stored sealed, as every program
// stores it.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include "tools/toolargs/ToolArgs.h"

#include <cstdio>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"

namespace {

struct DemoServer {
    QString name, address, id, password;
    int port = 0;
};

bool ParseDemoServer(const QString& text, DemoServer* out) {
    // The password comes last and may hold commas.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 5) {
        return false;
    }
    bool ok = false;
    out->name = parts[0];
    out->address = parts[1];
    out->port = parts[2].toInt(&ok);
    out->id = parts[3];
    out->password = parts.mid(4).join(QLatin1Char(','));
    return ok && out->port > 0 && out->port < 65536 && !out->name.isEmpty() &&
           !out->address.isEmpty();
}

// The group a demonstration server goes into when the list has none: the
// name the manager gives its default group.
const char kDemoGroup[] = "신규 서버";

// Adds the server under the first group (a new default group when there is
// none); false when the list already had a server.
bool AddDemoServer(CDaoDatabase& db, const DemoServer& demo) {
    CDaoServerListSet servers(&db);
    servers.Open();
    if (servers.GetRecordCount() > 0) {
        servers.Close();
        return false;
    }
    CDaoGroupSet groups(&db);
    groups.m_strSort = QStringLiteral("[Index]");
    groups.Open();
    int group = 0;
    if (groups.GetRecordCount() > 0) {
        groups.MoveFirst();
        group = groups.m_Index;
    } else {
        groups.AddNew();
        groups.m_Name = QString::fromUtf8(kDemoGroup);
        groups.Update();
        group = static_cast<int>(groups.GetLastAddedIndex());
    }
    groups.Close();
    servers.AddNew();
    servers.m_GroupIndex = group;
    servers.m_Name = demo.name;
    servers.m_IP = demo.address;
    servers.m_Port = demo.port;
    servers.m_LoginID = demo.id;
    servers.m_LoginPW = demo.password;
    // Known as the simulator's DVR with an administrator account, as a first
    // login would have written it back; so the server tree shows its
    // picture and no information connection is needed before a double
    // click connects it.
    servers.m_Model = QStringLiteral("8001");
    servers.m_Right = 1;
    servers.Update();
    servers.Close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: kx_mkdb [--fresh] [--demo-server NAME,ADDRESS,PORT,ID,PASSWORD] "
        "<path of Manzor.mdb>\n"
        "Makes the shared database from the built-in schema and seed texts, or opens it.\n"
        "  --fresh        remove the file (and its side files) first\n"
        "  --demo-server  add this DVR when the device list is empty\n";
    if (const int exit =
            toolargs::Check(argc, argv, {{"--fresh"}, {"--demo-server", true}}, kUsage);
        exit >= 0) {
        return exit;
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool fresh = args.removeAll(QStringLiteral("--fresh")) > 0;
    DemoServer demo;
    bool withDemo = false;
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--demo-server")));
    if (at >= 0) {
        if (at + 1 >= args.size() || !ParseDemoServer(args[at + 1], &demo)) {
            std::fprintf(stderr, "kx_mkdb: --demo-server NAME,ADDRESS,PORT,ID,PASSWORD\n");
            return 2;
        }
        withDemo = true;
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    const QString path = args.front();
    if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(path + QLatin1String(suffix));
        }
    }
    try {
        CDaoDatabase db;
        db.Open(path);
        if (withDemo) {
            const bool added = AddDemoServer(db, demo);
            std::printf("kx_mkdb: %s\n",
                        added ? "demo server added" : "the list has servers already");
        }
        db.Close();
    } catch (const CDaoException& e) {
        const QString text = kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 1;
    }
    return 0;
}
