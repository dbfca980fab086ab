// Bringing back a .kvx recording that was not closed (the program or the PC
// stopped while it was written): its frames are on disk but its index lives
// only in the side file and its header still says index offset 0.
#pragma once

#include <QString>

namespace livewnd {

struct RecoveryResult {
    enum class Outcome {
        Recovered,  // the file is a closed, valid recording again
        SetAside,   // not a recording we can read; renamed, kept
        Failed,     // could not be read or written; left as it was
    };
    Outcome outcome = Outcome::Failed;
    int frames = 0;
    QString asidePath;
};

// A file whose index in place is exactly its side file (the close got as far
// as writing the header) only loses the side file. Otherwise keeps every
// whole frame from the start of the frame area: each index entry of the side
// file is taken while it agrees with the frames on disk; past them a frame is
// kept only when it has a PES header and a time in the slot of the file's
// frames, so neither a torn end nor an index appended by the close is taken
// for one. Rebuilds the second map from the frame times, writes the index and
// the header's index offset, and removes the side file. Works as well without
// a side file (a closed file whose header or index is damaged). A file
// without the magic is renamed aside, never deleted.
RecoveryResult RecoverRecording(const QString& kvxPath);

// True when the file's header and index hold together: magic, an index
// offset inside the file after the header, and a whole number of entries.
bool IsClosedRecordingSound(const QString& kvxPath);

// Renames a file to "<path>.damaged" (or "<path>.damaged-N" when taken);
// returns the new path, empty on failure.
QString SetFileAside(const QString& path);

}  // namespace livewnd
