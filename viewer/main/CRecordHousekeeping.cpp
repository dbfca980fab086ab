/*
 * Keeps the table of recordings in step with the files on disk and frees space when the record
 * disk runs low. AddRecordRow enters a closed recording, LookupRecord finds a file by its time
 * slot, and DeletionPass removes the oldest hours and updates the gauge. All three share one
 * recordset, so each sets its own filter and sort before opening or requerying it. A database
 * exception discards the recordset, and the next call builds a new one.
 */
#include "viewer/main/CRecordHousekeeping.h"

#include "common/db/CDaoException.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "viewer/main/IDiskGauge.h"
#include "viewer/main/IDiskSpace.h"

#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

// Shifting right by 20 divides bytes by 1048576 and drops the remainder.
constexpr int kMegabyteShift = 20;

// SaveFolder keeps its trailing separator, FileName the rest.
void SplitPath(const QString& path, QString* folder, QString* name) {
    // The cut falls after the last slash: "/rec/a/b.dat" gives "/rec/a/" and "b.dat". Folder and
    // name can then be joined again without adding a separator, as the lookup and the deletion do.
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        folder->clear();
        *name = path;
        return;
    }
    *folder = path.left(cut + 1);
    *name = path.mid(cut + 1);
}

// A walk over the rows that are left: MoveFirst has no row to stand on in
// an empty set.
// Rows are outside input (any program, or a hand, may have written them):
// a file is deleted only when its row names a plain file in an absolute
// folder, so no name reaches past the folder it stands in.
bool SafeToDelete(const QString& saveFolder, const QString& fileName) {
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) {
        return false;
    }
    for (const QChar c : fileName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    if (!saveFolder.startsWith(QLatin1Char('/')) || saveFolder.contains(QLatin1Char('\\'))) {
        return false;
    }
    // Compared part by part, so "/rec/../x/" is refused while "/rec/a..b/" passes. The empty parts
    // from the leading and trailing slash do no harm.
    for (const QString& part : saveFolder.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            return false;
        }
    }
    return true;
}

bool First(CDaoRecordInfoSet& set) {
    if (set.GetRecordCount() == 0) {
        return false;
    }
    set.MoveFirst();
    return !set.IsEOF();
}

bool Next(CDaoRecordInfoSet& set) {
    set.MoveNext();
    return !set.IsEOF();
}

}  // namespace

CRecordHousekeeping::CRecordHousekeeping(CDaoDatabase* database, IDiskSpace& disk,
                                         std::recursive_mutex& lock)
    : m_pDatabase(database), m_disk(disk), m_lock(lock) {}

CRecordHousekeeping::~CRecordHousekeeping() = default;

void CRecordHousekeeping::SetSettings(const QString& recordFolder, bool oldFileDelete,
                                      int hddFreeGigabytes) {
    m_strRecordFolder = recordFolder;
    m_bOldFileDelete = oldFileDelete;
    m_nHddFree = hddFreeGigabytes;
}

CDaoRecordInfoSet& CRecordHousekeeping::Recordset() {
    if (!m_pRecordSet) {
        m_pRecordSet = std::make_unique<CDaoRecordInfoSet>(m_pDatabase);
    }
    return *m_pRecordSet;
}

void CRecordHousekeeping::DiscardRecordset() {
    m_pRecordSet.reset();
}

// False means either that a row with the same server, channel, start and type already exists or
// that the database failed; the existing row is left as it was.
bool CRecordHousekeeping::AddRecordRow(const ClosedRecording& closed) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    try {
        CDaoRecordInfoSet& set = Recordset();
        set.SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ? AND [StartDate] = ? AND "
                                     "[StartTime] = ? AND [RecordType] = ?"),
                      {closed.serverIndex, closed.channel, closed.startDate, closed.startTime,
                       kLocalRecording});
        // The recordset may still carry the sort order of a deletion pass.
        set.m_strSort.clear();
        if (set.IsOpen()) {
            set.Requery();
        } else {
            set.Open();
        }
        bool added = false;
        if (set.GetRecordCount() == 0) {
            set.AddNew();
            set.m_ServerIndex = closed.serverIndex;
            set.m_CHIndex = static_cast<std::uint8_t>(closed.channel);
            set.m_RecordType = kLocalRecording;
            set.m_StartDate = closed.startDate;
            set.m_StartTime = closed.startTime;
            set.m_RecordData = closed.recordData;
            set.m_IsEvent = closed.isEvent;
            SplitPath(closed.recordPath, &set.m_SaveFolder, &set.m_FileName);
            set.Update();
            added = true;
        }
        set.Close();
        return added;
    } catch (const CDaoException&) {
        DiscardRecordset();
        return false;
    }
}

QString CRecordHousekeeping::SlotAfter(const QString& slotTime, int steps) {
    if (steps == 0) {
        return slotTime;
    }
    // Only the hour and the tens of minutes count. "0930" with 4 steps is 540 + 30 + 40 = 610
    // minutes, giving "1010"; "0935" with 1 step gives "0940", the last digit being dropped. With
    // 0 steps the text comes back unchanged.
    const int hour = slotTime.left(2).toInt();
    const int tens = slotTime.mid(2, 1).toInt();
    const int minutes = hour * 60 + tens * 10 + 10 * steps;
    return QStringLiteral("%1%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString CRecordHousekeeping::LookupRecord(int serverIndex, int channel, const QString& date,
                                          const QString& slotTime, int steps) {
    QString result;
    const QString slot = SlotAfter(slotTime, steps);
    try {
        CDaoRecordInfoSet& set = Recordset();
        set.SetFilter(
            QStringLiteral(
                "[ServerIndex] = ? AND [CHIndex] = ? AND [StartDate] = ? AND [StartTime] = ?"),
            {serverIndex, channel, date, slot});
        set.m_strSort.clear();
        if (set.IsOpen()) {
            set.Requery();
        } else {
            set.Open();
        }
        // When several rows match, the last one wins; with none the result stays empty. The record
        // type is not part of the filter, and the file itself is not looked for.
        for (bool more = First(set); more; more = Next(set)) {
            result = set.m_SaveFolder + set.m_FileName;
        }
        set.Close();
    } catch (const CDaoException&) {
        DiscardRecordset();
    }
    return result;
}

std::int64_t CRecordHousekeeping::FreeMegabytes() const {
    const auto size = m_disk.Query(m_strRecordFolder);
    return size ? static_cast<std::int64_t>(size->available >> kMegabyteShift) : 0;
}

void CRecordHousekeeping::RefreshDiskGauge() {
    const auto size = m_disk.Query(m_strRecordFolder);
    const std::int64_t total = size ? static_cast<std::int64_t>(size->total >> kMegabyteShift) : 0;
    const std::int64_t free =
        size ? static_cast<std::int64_t>(size->available >> kMegabyteShift) : 0;
    m_nFreeMB = free;
    // The range is set only when the disk's size changes, for instance on the first call or after
    // a move to another disk. The position below shows used space, total minus free, and is set on
    // each call.
    if (total != m_nTotalMB) {
        m_nTotalMB = total;
        if (m_pGauge != nullptr) {
            m_pGauge->SetRange(0, static_cast<int>(total), false);
            m_pGauge->Repaint();
        }
    }
    if (m_pGauge != nullptr) {
        m_pGauge->SetPos(static_cast<int>(total - free));
    }
}

bool CRecordHousekeeping::OnRecordDisk(const QString& saveFolder,
                                       std::optional<std::uint64_t> disk) const {
    // Without a known record disk no row qualifies, so an empty record folder setting leads to no
    // deletion. Rows whose folder is absent at the moment are kept too.
    if (!disk || saveFolder.isEmpty() || !QFileInfo(saveFolder).isDir()) {
        return false;
    }
    return m_disk.FileSystemOf(saveFolder) == disk;
}

// Works in rounds: measure the free space, find the oldest hour that has a usable row, delete that
// hour, measure again. Space is checked only between hours, so a pass may free more than the limit
// asks for.
bool CRecordHousekeeping::DeletionPass() {
    m_nFilesRemoved = 0;
    m_nRowsRemoved = 0;
    const std::optional<std::uint64_t> disk =
        m_strRecordFolder.isEmpty() ? std::nullopt : m_disk.FileSystemOf(m_strRecordFolder);
    // The setting is in gigabytes and the free space in megabytes: 10 becomes 10240.
    const std::int64_t limit = static_cast<std::int64_t>(m_nHddFree) * 1024;
    bool stop = false;
    bool aboveLimit = true;
    std::int64_t free = 0;
    // Rows of files still being written: kept, and passed over from then on
    // so the pass moves on to the next hour.
    std::set<std::int32_t> inUse;
    try {
        CDaoRecordInfoSet& set = Recordset();
        while (!stop) {
            free = FreeMegabytes();
            // With deletion switched off the loop only measures once. Falling short of the limit
            // is noted here and acted on after the recordset is closed.
            if (!m_bOldFileDelete) {
                stop = true;
                if (free < limit) {
                    aboveLimit = false;
                }
            }
            if (free >= limit || stop) {
                break;
            }
            set.SetFilter(QString());
            // Sorting by date and then time puts the oldest rows first, so the first usable row
            // below names the hour to delete.
            set.m_strSort = QStringLiteral("[StartDate], [StartTime]");
            if (set.IsOpen()) {
                set.Requery();
            } else {
                set.Open();
            }
            auto candidate = [&]() {
                return inUse.count(set.m_Index) == 0 && OnRecordDisk(set.m_SaveFolder, disk);
            };
            QString day;
            int hour = -1;
            for (bool more = First(set); more; more = Next(set)) {
                if (candidate()) {
                    day = set.m_StartDate;
                    hour = set.m_StartTime.left(2).toInt();
                    break;
                }
            }
            // No usable row is left. Without this exit the loop would go round forever while space
            // stays short.
            if (hour < 0) {
                break;
            }
            // Starts again from the first row and takes in that hour's rows of all servers and
            // channels, not just the row that was found.
            for (bool more = First(set); more; more = Next(set)) {
                if (set.m_StartDate != day || set.m_StartTime.left(2).toInt() != hour ||
                    !candidate()) {
                    continue;
                }
                const QString path = set.m_SaveFolder + set.m_FileName;
                // A file of the same name plus ".imsi" marks the recording as unfinished. Noting
                // its row makes the next round's search pass over it; otherwise the same hour
                // would be chosen again and again.
                if (QFileInfo::exists(path + QStringLiteral(".imsi"))) {
                    inUse.insert(set.m_Index);
                    continue;
                }
                const QFileInfo file(path);
                if (SafeToDelete(set.m_SaveFolder, set.m_FileName) && file.isFile() &&
                    !file.isSymLink() && QFile::remove(path)) {
                    ++m_nFilesRemoved;
                }
                // The row goes whether or not a file was removed. Each round thus deletes or sets
                // aside at least one row, which is what brings the loop to an end.
                set.Delete();
                ++m_nRowsRemoved;
            }
        }
        set.Close();
    } catch (const CDaoException&) {
        DiscardRecordset();
    }
    if (!m_bOldFileDelete && !aboveLimit && m_stopRecording) {
        m_stopRecording();
    }
    // Compares the last measurement with the figure from the last gauge refresh, so an unchanged
    // disk costs no redraw.
    if (free != m_nFreeMB) {
        RefreshDiskGauge();
    }
    return true;
}
