// The File page with a folder of recordings that the recorder's own writer
// made (channels 1-4, ten-minute files, one channel 3 file starting before
// the other), two of them ticked.
#include "tools/kestrin_screens/file_search_shot.h"

#include "livewnd/record/CWriteKVXThread.h"
#include "livewnd/stream/StreamPacket.h"
#include "viewer/search/CFileSearchDlg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

// Builds one frame as the writer takes it: the whole buffer is filled with 0x5A, then the encoded
// header overwrites its start.
std::vector<std::uint8_t> Frame(std::uint32_t time, std::uint8_t flags, std::uint32_t payload) {
    std::vector<std::uint8_t> f(kFrameHeaderSize + payload, 0x5A);
    FrameHeader h;
    h.payloadLength = payload;
    h.time = time;
    h.flags = flags;
    h.format = 0x5E;
    EncodeFrameHeader(h, f.data());
    return f;
}

// Ten minutes at one frame a second, a key frame every 30.
bool Record(const QString& path, int channel, std::uint32_t start) {
    CWriteKVXThread writer(1, channel, QStringLiteral("CAM %1").arg(channel), path);
    if (!writer.Start()) {
        return false;
    }
    for (std::uint32_t s = 0; s < 600; ++s) {
        // Seconds 0, 30, 60 and so on get flags 0x00 and count as key frames, 20 in the 600
        // seconds.
        auto f = Frame(start + s, s % 30 == 0 ? 0x00 : 0x01, 400);
        livewnd::RecordFrameInfo info;
        info.time = start + s;
        info.length = static_cast<std::uint32_t>(f.size());
        // Read back from the encoded header, so the info matches the bytes being written. This has
        // to come before the move below, which gives the buffer away.
        info.flags = f[8];
        info.format = f[9];
        writer.PostFrame(info, std::move(f));
    }
    writer.PostClose();
    // Waits for the writer thread to end, so the file is looked for only after its work is done.
    writer.Join();
    return QFile::exists(path);
}

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace

bool MakeDemoRecordings(const QString& folder) {
    QDir().mkpath(folder);
    // Local time, as are the times in the file names below, so the first file reads 14-30 in
    // whatever time zone this runs.
    const auto base =
        static_cast<std::uint32_t>(QDateTime(QDate(2007, 3, 22), QTime(14, 30)).toSecsSinceEpoch());
    bool made = true;
    for (int ch = 1; ch <= 4; ++ch) {
        for (int slot = 0; slot < 2; ++slot) {
            // Slot 0 starts at 14:30 and slot 1 at 14:40. Channel 3's second file goes back 1800
            // seconds to 14:10, so it is written later but starts earlier.
            const std::uint32_t start = base + 600u * static_cast<std::uint32_t>(slot) -
                                        (ch == 3 && slot == 1 ? 1800u : 0u);
            const QString name =
                QStringLiteral("DVR CH%1 07-03-22 %2 Live.kvx")
                    .arg(ch, 2, 10, QLatin1Char('0'))
                    .arg(QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("HH-mm")));
            // Record stands first in the &&, so one failed file does not keep the others from
            // being made.
            made = Record(QDir(folder).filePath(name), ch, start) && made;
        }
    }
    return made;
}

bool ShootFileSearch(const QString& out) {
    // Declared before the page, so the folder is deleted only after the page that lists it is
    // gone.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Record"));
    const bool made = MakeDemoRecordings(folder);
    CFileSearchDlg page;
    // An empty sink drops the page's messages.
    page.SetMessageSink([](const QString&) {});
    page.show();
    if (!made || !page.SelectFolder(folder)) {
        std::printf("FAILED %s/dlg_388.png (no recordings)\n", qPrintable(out));
        return false;
    }
    QTableWidget* list = page.List();
    // Rows count from 0, so these are the third and sixth; a shorter list just gets fewer ticks.
    for (int row : {2, 5}) {
        if (row < list->rowCount()) {
            list->item(row, 0)->setCheckState(Qt::Checked);
            // Waits a little longer than kTickMs, so events due within that time are handled
            // before the next row is ticked.
            Settle(CFileSearchDlg::kTickMs + 30);
        }
    }
    Settle(300);
    const QString path = QDir(out).filePath(QStringLiteral("dlg_388.png"));
    const bool ok = page.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
