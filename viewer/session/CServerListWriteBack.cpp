/*
 * Copies what a login left in a CInfoServer to two places: the server's database row and its
 * channel records. WriteBack looks the row up by the server's index, edits it and then refreshes
 * the tree picture; RenameChannels needs no database and works on the server object alone.
 * Database errors end in a message here and do not reach the caller.
 */
#include "viewer/session/CServerListWriteBack.h"

#include "common/CChannelInfo.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/cp949.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/IViewerShell.h"

#include <QDateTime>

namespace {

// A channel name as the device sent it in a fixed CP949 field.
QString FieldText(const char* field, std::size_t size) {
    return platform::FromCp949Field(reinterpret_cast<const std::uint8_t*>(field), size);
}

// A wide device name as the ANSI code page holds it in 16 bytes.
QString WideText(const char16_t* field, std::size_t size) {
    // The field may fill its whole length without a terminating zero, so the scan is bounded by
    // size.
    std::size_t n = 0;
    while (n < size && field[n] != 0) {
        ++n;
    }
    const QString wide = QString::fromUtf16(field, static_cast<qsizetype>(n));
    return platform::FromCp949(platform::ToCp949Limited(wide, 16));
}

}  // namespace

void CServerListWriteBack::WriteBack(CInfoServer& server, bool infoConnection) {
    if (m_pDatabase == nullptr) {
        return;
    }
    try {
        CDaoServerListSet rs(m_pDatabase);
        rs.SetFilter(QStringLiteral("[Index] = ?"), {server.m_nIndex});
        rs.Open();
        if (!rs.IsEOF()) {
            const std::int64_t now = QDateTime::currentSecsSinceEpoch();
            rs.Edit();
            // A stored right of 0 lets the login fill in type, address, MAC and model. Once a
            // nonzero right is stored, later logins leave those alone, except the address of a
            // relayed server on an information connection.
            if (rs.m_Right == 0) {
                rs.m_IPType = server.m_byIPType;
                rs.m_IP =
                    (infoConnection && server.m_bySWRUse == 1) ? server.m_strSWRIP : server.m_strIP;
                server.m_strMAC = server.m_strMAC.toUpper();
                rs.m_MAC = server.m_strMAC;
                rs.m_Model = server.m_strModel;
                rs.m_Right = server.m_byRight;
            } else {
                if (infoConnection && server.m_bySWRUse == 1) {
                    rs.m_IP = server.m_strSWRIP;
                }
                rs.m_Right = server.m_byRight;
            }
            rs.m_LastDateTime = now;
            // Row and object take the same time value, so they agree after the update.
            server.m_tLastDateTime = now;
            rs.Update();
            m_shell.UpdateServerImage(&server);
        }
        rs.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
    }
}

void CServerListWriteBack::RenameChannels(CInfoServer& server) {
    const WORD model = server.String2Model();
    for (int i = 0; i < CServerSession::kPlaces; ++i) {
        auto* record = static_cast<CChannelInfo*>(server.m_pChannel[static_cast<std::size_t>(i)]);
        if (record == nullptr) {
            continue;
        }
        const auto slot = static_cast<std::size_t>(i);
        // Tested before the range below, which also contains 0x8001. So 0x8001 with name kind 0
        // reads m_szChName, 0x8001 with another kind and 0x8003 read the wide names, and 0x2001
        // reads m_szChNameEx.
        if (model == 0x8001 && server.m_byNameKind == 0) {
            record->m_strName = FieldText(server.m_szChName[slot], sizeof(server.m_szChName[slot]));
        } else if (model >= 0x8001 && model <= 0x8FFF) {
            // std::size counts characters, not bytes, which is the bound WideText expects.
            record->m_strName =
                WideText(server.m_wszChName[slot], std::size(server.m_wszChName[slot]));
        } else {
            record->m_strName =
                FieldText(server.m_szChNameEx[slot], sizeof(server.m_szChNameEx[slot]));
        }
    }
}
