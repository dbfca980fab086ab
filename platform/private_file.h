// Files that only their owner may read or change: the programs' settings
// (the program password, device passwords) and the key that seals the stored
// device passwords. Folders are made private only when we make them; a folder
// that already exists is shared on purpose (a 1777 temporary folder, a
// common configuration folder) and keeps its mode.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

enum class PrivateFileState {
    Private,       // a regular file of ours that nobody else may use
    Missing,       // nothing at the path
    NotAFile,      // a folder, a device, a link where a file was expected
    OtherOwner,    // the file belongs to another user
    OpenToOthers,  // group or other users have some access to it
    Failed,        // the path could not be examined or read
};

// A short English phrase for messages ("belongs to another user", ...).
QString DescribePrivateFileState(PrivateFileState state);

// Makes `folder` and its missing parents, each one it makes with mode 0700
// whatever the umask. Existing folders are left as they are. False when a
// part of the path cannot be made or is not a folder.
bool MakePrivateFolders(const QString& folder);

enum class PrivateFileCreate { Created, Exists, Failed };

// Creates `path` holding `data`, mode 0600, never visible to others and never
// seen partly written: the bytes go to a new exclusive file beside it, are
// synced, and the file is then linked to `path`. When `path` already exists
// (another process won the race) it is left untouched and Exists is given.
// The folder must exist.
PrivateFileCreate CreatePrivateFile(const QString& path, const QByteArray& data);

// The state of the file at `path`; symbolic links are followed only when
// `followLinks` is set.
PrivateFileState CheckPrivateFile(const QString& path, bool followLinks);

// Reads at most `maxBytes` of the file at `path` when it is Private. The
// check is made on the opened file, so it cannot be swapped between check
// and read. A link at `path` is NotAFile. `data` is set only on Private.
PrivateFileState ReadPrivateFile(const QString& path, qint64 maxBytes, QByteArray* data);

// Takes every group and other permission away from a file of ours (links
// followed). Private when the file is then ours alone, Missing when there is
// no file; another user's file is never changed.
PrivateFileState RestrictToOwner(const QString& path);

}  // namespace platform
