// The recording the playback engine reads: a .kvx file through its index, or
// a .kve file walked record by record. Opening it walks just far enough to
// know its ends (first and last sequence, the first picture's time and
// resolution) and where forward play starts; afterwards the engine reads it
// entry by entry, and finds the key frame to turn back from.
//
// What the file holds is never trusted: an entry that does not check out is
// refused, never read past. Not locked: the engine's queue lock guards it.
#pragma once

#include "livewnd/record/CKVXEWalker.h"
#include "livewnd/record/CRecFileReader.h"

#include <QString>

#include <cstdint>
#include <vector>

class CPlayFile {
public:
    // What an open learnt of the file.
    struct Summary {
        int count = 0;               // entries (.kvx) or records (.kve)
        int start = -1;              // the entry before the first one read
        std::uint32_t firstSeq = 0;  // first and last frame (.kve) or video frame (.kvx)
        std::uint32_t lastSeq = 0;
        std::uint32_t firstTime = 0;  // 0 when there is none
        int firstCode = -1;           // the first video frame's resolution code
        bool videoSeen = false;       // an index entry of video was found
        int channel = 0;
        QString caption;  // the camera's name
        // A .kve file that ends early or damaged: played up to there.
        QString warning;
    };

    // False when the file does not open or is not a recording. A .kve file
    // always plays forward.
    bool Open(const QString& path, bool kvxe, bool forward, Summary* summary);
    void Close();
    // Open through an index (.kvx), so that play can turn back.
    bool IsIndexed() const { return m_reader.IsOpen(); }

    // Reads entry `index`. `all` false takes only key video frames (the rest
    // is not read at all from an index); *taken says whether this one was.
    // False for an entry that does not check out; throws std::runtime_error
    // when the file cannot be read.
    bool ReadEntry(int index, bool all, std::vector<std::uint8_t>* frame, bool* taken);

    // The last key video entry at or before `from` (0 when there is none),
    // its frame in *frame when it could be read (*read). Indexed files only.
    int KeyEntryBefore(int from, int count, std::vector<std::uint8_t>* frame, bool* read);

private:
    bool OpenWalked(const QString& path, Summary* summary);
    bool OpenIndexed(const QString& path, bool forward, Summary* summary);

    CRecFileReader m_reader;
    CKVXEWalker m_walker;
    bool m_bKvxe = false;
};
