// Connects a live tile to recording: RecordStart and RecordEnd of the tile
// (SetCHCmd codes 6 and 7) start and stop its writer, the frame pipeline
// hands every frame of a live recording tile over, and each closed file is
// reported to the tile's parent with WM_LIVE_RECORD_FILE. The tile owns one
// and deletes it before its pipeline, which ends a running recording
// properly.
#pragma once

#include "livewnd/record/CKVXRecorder.h"

class CKVXLiveWnd;

class CTileRecorder {
public:
    explicit CTileRecorder(CKVXLiveWnd& tile);
    ~CTileRecorder();
    CTileRecorder(const CTileRecorder&) = delete;
    CTileRecorder& operator=(const CTileRecorder&) = delete;

    void RecordStart();
    bool RecordEnd();

    CKVXRecorder& Recorder() { return m_recorder; }

private:
    CKVXLiveWnd& m_tile;
    CKVXRecorder m_recorder;
};
