// Bakmor's dialog over a program folder of its own: a database with DVRs
// and other devices, a settings file, and message boxes that are recorded
// instead of shown.
#pragma once

#include "backup/main/CBackupDlg.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoServerListSet.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "outside/Servoc/ServocRecords.h"
#include "platform/settings.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace backuptest {

// Builds a program folder in a temporary directory, fills its server table and runs CBackupDlg on
// it, so a test can drive the dialog from the user's side and from Servoc's. The rows are written
// and the database objects are gone before the dialog is made and OnInitDialog runs. A test then
// finds a server by name, plays the device's answers with GetInfo, Send and SendRange, and reads
// the recorded box texts from messages. Server pointers come out of the dialog's own m_servers
// list.
struct ServerRow {
    int index;
    // These are bare pointers to UTF-8 text, so the text must live until the rig's constructor has
    // copied it into the recordset.
    const char* name;
    const char* model;
    // Right and type are cut to eight bits when the row is stored, so both must stay within 0 to
    // 255.
    int right;
    int type;
    const char* ip;
    int port;
};

// DVRs 8001 (admin), 8003 (admin, nine channels), 8002 (guest), 8002 with
// its right not yet known, a camera and a virtual server.
inline std::vector<ServerRow> DefaultRows() {
    return {
        {1, "DVR A", "8001", 1, 0, "", 7000},     {2, "Camera", "4001", 1, 0, "", 7000},
        {3, "DVR Nine", "8003", 1, 0, "", 7000},  {4, "Virtual", "FF00", 1, 1, "", 7000},
        {5, "DVR Guest", "8002", 2, 0, "", 7000}, {6, "DVR New", "8002", 0, 0, "", 7000},
    };
}

class BakmorRig {
public:
    explicit BakmorRig(const std::vector<ServerRow>& rows = DefaultRows()) {
        // KX_KEEP_BACKUP_DIR: the program folder stays for a look afterwards.
        if (std::getenv("KX_KEEP_BACKUP_DIR") != nullptr) {
            // QTemporaryDir deletes its folder when destroyed unless this is switched off.
            dir.setAutoRemove(false);
            std::fprintf(stderr, "program folder: %s\n", qPrintable(dir.path()));
        }
        // This form ends in a slash, unlike dir.path(), so the settings path below adds its own.
        folder = dir.path() + "/";
        {
            // The inner block ends the recordset first and then the database it points to, both
            // before the dialog is created.
            CDaoDatabase db;
            db.Open(CDaoDatabase::DefaultPath(folder));
            CDaoServerListSet rs(&db);
            rs.Open();
            for (const ServerRow& r : rows) {
                // A row's fields have to be set between AddNew and Update, which stores it.
                rs.AddNew();
                rs.m_Index = r.index;
                rs.m_Name = QString::fromUtf8(r.name);
                rs.m_Model = QString::fromUtf8(r.model);
                rs.m_Right = static_cast<std::uint8_t>(r.right);
                rs.m_Type = static_cast<std::uint8_t>(r.type);
                rs.m_IP = QString::fromUtf8(r.ip);
                rs.m_Port = r.port;
                rs.m_LoginID = QStringLiteral("admin");
                rs.m_LoginPW = QStringLiteral("s3cret");
                rs.Update();
            }
            rs.Close();
        }
        settings = std::make_unique<platform::Settings>(dir.path() + "/Kestrin.ini");
        dlg = std::make_unique<CBackupDlg>(folder, settings.get());
        // The sink is set before OnInitDialog so that boxes raised during start-up are recorded
        // too. The lambda holds this rig's address.
        dlg->SetMessageSink([this](const QString& text, bool) { messages.push_back(text); });
        dlg->OnInitDialog();
    }

    // Gives the first server of that name, or null when the dialog's list has none.
    CInfoServer* Server(const char* name) const {
        for (CInfoServer* s : dlg->m_servers) {
            if (s->m_strName == QString::fromUtf8(name)) {
                return s;
            }
        }
        return nullptr;
    }
    // The result is the zero-based position in the dialog's list, not the row's index, and -1 when
    // the name is absent.
    int Item(const char* name) const {
        for (std::size_t i = 0; i < dlg->m_servers.size(); ++i) {
            if (dlg->m_servers[i]->m_strName == QString::fromUtf8(name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Servoc's side of a Get info that logged in: the slot, the login and a
    // connection number, as a connected CInfoServer would have them.
    void GetInfo(const char* name) {
        // The name must be in the list, because the server is used below without a null check. The
        // slot is counted before OnGetInfo adds a session: with two sessions open, the new one
        // takes slot 2.
        dlg->OnClickServerList(Item(name));
        const int slot = static_cast<int>(dlg->m_sessions.size());
        dlg->OnGetInfo();
        CInfoServer* s = Server(name);
        s->m_nSession = slot;
        s->m_byLogin = 1;
        s->m_byConnNo = 5;
    }

    void Send(unsigned message, CInfoServer* server, platform::LPARAM lParam) {
        platform::SendNotice(dlg.get(), message, reinterpret_cast<platform::WPARAM>(server),
                             lParam);
    }
    void SendRange(CInfoServer* server, const RECRANGE_DATA& range) {
        auto block = std::make_unique<platform::NoticeValue<RECRANGE_DATA>>(range);
        // The address is taken before the block is moved into the call. Moving the unique_ptr
        // leaves the value where it is on the heap, so lParam stays valid for as long as the
        // receiver's block lives.
        const auto lParam = reinterpret_cast<platform::LPARAM>(&block->value);
        platform::SendNotice(dlg.get(), WM_SERVER_REC_RANGE,
                             reinterpret_cast<platform::WPARAM>(server), lParam, std::move(block));
    }

    // Members are destroyed in reverse order, so the dialog goes before the settings it points to,
    // and both go before the folder is removed.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<CBackupDlg> dlg;
    std::vector<QString> messages;
};

// 2024-03-01 09:00 to 2024-03-01 10:30.
inline RECRANGE_DATA MorningRange() {
    // Years are held without the century, 24 for 2024, and the range spans 90 minutes.
    RECRANGE_DATA r;
    r.wBeginYear = 24;
    r.wBeginMonth = 3;
    r.wBeginDay = 1;
    r.wBeginHour = 9;
    r.wBeginMinute = 0;
    r.wEndYear = 24;
    r.wEndMonth = 3;
    r.wEndDay = 1;
    r.wEndHour = 10;
    r.wEndMinute = 30;
    return r;
}

}  // namespace backuptest
