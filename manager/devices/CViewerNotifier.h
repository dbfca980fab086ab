// The manager's change notice: after every change of a group or a server has
// reached the database and the in-memory lists, a running viewer is told
// what changed with one SERVERCHANGE_DATA record, sent to the window titled
// "Kestrin". Best effort: with no viewer nothing is sent, queued or reported,
// and nobody acts on the answer.
#pragma once

#include "common/ServerChangeData.h"
#include "platform/window_link.h"

#include <QString>

class CManagerLists;

class CViewerNotifier {
public:
    static constexpr const char* kViewerTitle = "Kestrin";

    explicit CViewerNotifier(const CManagerLists* pLists);

    // The record for a change, from the lists as they are now: kind, action
    // and index as given; for a group (kind 0) added or renamed its name, for
    // a server (kind 1) added or modified its members. Everything else keeps
    // the record's defaults (zero texts, -1 numbers), also when the index is
    // in no list.
    SERVERCHANGE_DATA BuildRecord(int nKind, int nAction, int nIndex) const;

    // Builds the record and sends it; returns at once when no viewer runs,
    // otherwise when the viewer has handled it or the time ran out. Callers
    // need not look at the result.
    platform::WindowLinkStatus NotifyViewer(int nKind, int nAction, int nIndex) const;

    // Another window title and wait, for tests and tools.
    void SetTarget(const QString& strTitle, int nTimeoutMs);

private:
    const CManagerLists* m_pLists;
    QString m_strTitle = QString::fromLatin1(kViewerTitle);
    int m_nTimeoutMs = platform::kWindowLinkTimeoutMs;
};
