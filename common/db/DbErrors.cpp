/*
 * Turns database failures into user messages and sends them to a replaceable sink, or to the
 * warning log when none is set. OpenProgramDatabase uses both steps, so a program should install
 * its sink before calling it.
 */
#include "common/db/DbErrors.h"

#include <QDebug>

#include <mutex>
#include <utility>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"

namespace kxdb {

namespace {
std::mutex g_sinkMutex;
MessageSink g_sink;
}  // namespace

QString FormatDbError(const char* prefix, const CDaoException& e, int maxChars) {
    QString text = e.GetErrorMessage();
    // The limit covers the engine's text only; the prefix comes on top.
    if (maxChars >= 0 && text.size() > maxChars) {
        text.truncate(maxChars);
    }
    return QString::fromLatin1(prefix) + text;
}

MessageSink SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return std::exchange(g_sink, std::move(sink));
}

void ShowDbMessage(const QString& text) {
    // The sink is copied and called after the lock is released, so it may itself call
    // SetMessageSink or ShowDbMessage without a deadlock.
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else {
        qWarning().noquote() << text;
    }
}

std::unique_ptr<CDaoDatabase> OpenProgramDatabase(const QString& programFolder) {
    auto db = std::make_unique<CDaoDatabase>();
    try {
        db->Open(CDaoDatabase::DefaultPath(programFolder));
    } catch (const CDaoException& e) {
        ShowDbMessage(FormatDbError(kDataFileError, e, kDataFileErrorMax));
        return nullptr;
    }
    return db;
}

}  // namespace kxdb
