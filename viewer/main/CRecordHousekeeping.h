// Local recordings housekeeping of the main window: a RecordInfo row for
// every recording a live window closes, the lookup of a ten-minute slot's
// file for local playback, the disk gauge of the recording disk, and the
// once-a-minute pass that deletes the oldest recordings while the disk is
// short of space.
//
// The recording disk is the filesystem that holds RecordFolder. A row lies
// on it when its SaveFolder exists and is on that filesystem, so the rows of
// a backup disk that is not mounted now are neither counted nor deleted.
// The pass deletes whole hours of the oldest day, oldest first, measuring
// the free space again after each hour. A file with an .imsi side file is
// still being written: it and its row are left alone. Only regular files
// are removed, and only those a row names as a plain file name (no
// separator, no "..") in an absolute folder without "." or ".." parts; a row
// whose file is missing, cannot be removed or is named otherwise still goes,
// so such a row never blocks the pass.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CDaoDatabase;
class CDaoRecordInfoSet;
class IDiskGauge;
class IDiskSpace;

class CRecordHousekeeping {
public:
    // RecordType of the rows of local recordings.
    static constexpr int kLocalRecording = 2;

    // What a live window tells of a recording it closed.
    struct ClosedRecording {
        int serverIndex = 0;  // a virtual server's own index for its channels
        int channel = 0;      // a virtual server's place for its channels
        QString startDate;    // "YYYYMMDD"
        QString startTime;    // "HHM0"
        QString recordData;
        QString isEvent;
        QString recordPath;
    };

    // lock: the main window's lock of additions to the database (shared
    // with the event log); held while a row is added.
    CRecordHousekeeping(CDaoDatabase* database, IDiskSpace& disk, std::recursive_mutex& lock);
    ~CRecordHousekeeping();
    CRecordHousekeeping(const CRecordHousekeeping&) = delete;
    CRecordHousekeeping& operator=(const CRecordHousekeeping&) = delete;

    // The held settings.
    void SetSettings(const QString& recordFolder, bool oldFileDelete, int hddFreeGigabytes);
    void SetGauge(IDiskGauge* gauge) { m_pGauge = gauge; }
    // Called when the pass finds the disk short with deletion off.
    void SetStopRecording(std::function<void()> stop) { m_stopRecording = std::move(stop); }

    // Adds the recording's row unless its slot already has one; false when
    // no row was added (one was there, or the database failed).
    bool AddRecordRow(const ClosedRecording& closed);

    // The file of the slot `steps` ten-minute steps after `slotTime` on
    // `date` ("" when none); rows of every type count, the last one read
    // wins.
    QString LookupRecord(int serverIndex, int channel, const QString& date, const QString& slotTime,
                         int steps);
    // "HHMM" of the slot `steps` ten-minute steps later on the same day:
    // after "1450" comes "1500", after "2350" "2400", which no row has.
    static QString SlotAfter(const QString& slotTime, int steps);

    void RefreshDiskGauge();
    // Always true.
    bool DeletionPass();

    // The held disk figures in megabytes (bytes >> 20).
    std::int64_t HeldTotalMegabytes() const { return m_nTotalMB; }
    std::int64_t HeldFreeMegabytes() const { return m_nFreeMB; }
    // Files and rows the last pass removed.
    int LastPassFilesRemoved() const { return m_nFilesRemoved; }
    int LastPassRowsRemoved() const { return m_nRowsRemoved; }

private:
    CDaoRecordInfoSet& Recordset();
    void DiscardRecordset();
    std::int64_t FreeMegabytes() const;
    bool OnRecordDisk(const QString& saveFolder, std::optional<std::uint64_t> disk) const;

    CDaoDatabase* m_pDatabase;
    IDiskSpace& m_disk;
    std::recursive_mutex& m_lock;
    std::unique_ptr<CDaoRecordInfoSet> m_pRecordSet;
    IDiskGauge* m_pGauge = nullptr;
    std::function<void()> m_stopRecording;
    QString m_strRecordFolder;
    bool m_bOldFileDelete = true;
    int m_nHddFree = 1;
    std::int64_t m_nTotalMB = 0;
    std::int64_t m_nFreeMB = 0;
    int m_nFilesRemoved = 0;
    int m_nRowsRemoved = 0;
};
