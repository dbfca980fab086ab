// The texts with which the programs report a failed database operation, and
// the place they go: a message box with the exclamation icon in the GUI
// programs (installed by them), the warning log otherwise.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class CDaoDatabase;
class CDaoException;

namespace kxdb {

inline constexpr char kDataFileError[] =
    "The data file could not be opened because of this error: \n";
inline constexpr char kGroupTableError[] = "Group table open error : \n";
inline constexpr char kServerListTableError[] = "ServerList table open error : \n";
inline constexpr char kChannelTableError[] = "Channel table open error : \n";
inline constexpr char kRecordInfoTableError[] = "RecordInfo table open error : \n";
inline constexpr char kLogInfoTableError[] = "LogInfo table open error : \n";

// The data-file message keeps at most this much of the engine's text.
inline constexpr int kDataFileErrorMax = 255;

// prefix followed by the engine's message (cut to maxChars when given).
QString FormatDbError(const char* prefix, const CDaoException& e, int maxChars = -1);

using MessageSink = std::function<void(const QString&)>;
// Replaces where ShowDbMessage sends its text; returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);
void ShowDbMessage(const QString& text);

// A program's start: opens (creating when missing) <folder>/Manzor.mdb. On
// failure the data-file message is shown and the program goes on without a
// database (null).
std::unique_ptr<CDaoDatabase> OpenProgramDatabase(const QString& programFolder);

}  // namespace kxdb
