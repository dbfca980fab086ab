// What a backup window copies and where its files are cut: the frame
// intake's rules, case by case, on bytes alone.
#include "backup_frames.h"

#include "outside/Bakvoc/BackupFileName.h"
#include "outside/Bakvoc/CBackupIntake.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using backuptest::Local;
using backuptest::MakeFrame;

// Feeds hand-made frames to CBackupIntake and compares its close, open and write answers, then
// checks the file names made for a slot. The sequence test keeps one intake through its whole
// table, so a row's answer depends on the rows above it and rows cannot be moved or dropped
// singly. The refusal and range tests start from a frame that would otherwise be taken and spoil
// one condition. The name tests show how a taken name is passed over and how path characters in a
// server's name are replaced.
constexpr std::uint8_t kKey = 0x00;
// A key picture is a frame with no flag set, while the other kinds each have a bit of their own.
constexpr std::uint8_t kDependent = 0x01;
constexpr std::uint8_t kAudio = 0x04;
constexpr std::uint8_t kOther = 0x08;

// A row of three trues is one key picture that ends the old file, starts the next and is itself
// written there.
struct Expect {
    bool close;
    bool open;
    bool write;
};

struct Case {
    const char* what;
    std::uint32_t offset;  // seconds after 09:00:00
    std::uint8_t flags;
    Expect expect;
};

// One intake fed a sequence; each row is the next frame.
TEST(BakvocIntake, FilesStartAtKeyPicturesAndEndAtSlotChanges) {
    const std::time_t nine = Local(2024, 3, 1, 9, 0, 0);
    CBackupIntake intake;
    // The chosen range runs from 09:01:00 to 09:30:00. Its end is exclusive, as the last row
    // shows: offset 1800 is refused although it is a key picture.
    intake.SetRange(nine + 60, nine + 1800);
    // Slots are ten minutes long, so offsets 0 to 599, 600 to 1199 and 1200 to 1799 fall into
    // three of them. Sound at 600 is dropped but leaves the first file open, and the dependent
    // picture at 601 closes it. The one at 602 reports no second close. Going from 1300 back to
    // 650 also changes the slot, so time running backwards cuts a file just as time running
    // forwards does.
    const Case cases[] = {
        {"before the chosen begin", 30, kKey, {false, false, false}},
        {"sound before any picture", 70, kAudio, {false, false, false}},
        {"a dependent picture cannot start a file", 71, kDependent, {false, false, false}},
        {"a key picture opens the slot's file", 72, kKey, {false, true, true}},
        {"dependent picture of the slot", 73, kDependent, {false, false, true}},
        {"sound of the slot", 74, kAudio, {false, false, true}},
        {"neither picture nor sound", 75, kOther, {false, false, false}},
        {"last second of the slot", 599, kDependent, {false, false, true}},
        {"sound of the next slot is not mixed in", 600, kAudio, {false, false, false}},
        {"a dependent picture of the next slot ends the file",
         601,
         kDependent,
         {true, false, false}},
        {"nothing is written until a key picture", 602, kDependent, {false, false, false}},
        {"which opens the next slot's file", 603, kKey, {false, true, true}},
        {"a key picture of a later slot ends and opens", 1300, kKey, {true, true, true}},
        {"a picture stamped back in an earlier slot ends it", 650, kKey, {true, true, true}},
        {"at the chosen end nothing is taken", 1800, kKey, {false, false, false}},
    };
    for (const Case& c : cases) {
        const auto frame = MakeFrame(static_cast<std::uint32_t>(nine + c.offset), c.flags);
        const CBackupIntake::Step step = intake.Take(frame.data(), frame.size());
        EXPECT_EQ(step.close, c.expect.close) << c.what;
        EXPECT_EQ(step.open, c.expect.open) << c.what;
        EXPECT_EQ(step.write, c.expect.write) << c.what;
        // The slot start is compared only on steps that open a file. For offset 1300 it is the
        // slot beginning at 1200.
        if (step.open) {
            EXPECT_EQ(step.slotStart, CBackupIntake::SlotOf(nine + c.offset)) << c.what;
        }
    }
}

TEST(BakvocIntake, FramesThatDoNotCountTheirOwnBytesAreRefused) {
    const std::time_t t = Local(2024, 3, 1, 9, 0, 5);
    CBackupIntake intake;
    // The frame is a key picture well inside this range, so only its size or pointer can cause the
    // refusals below.
    intake.SetRange(t - 10, t + 10);
    auto good = MakeFrame(static_cast<std::uint32_t>(t), kKey);
    EXPECT_FALSE(intake.Take(good.data(), 39).write) << "shorter than a header";
    EXPECT_FALSE(intake.Take(good.data(), good.size() - 1).write) << "payload longer than sent";
    auto longer = good;
    longer.push_back(0);
    EXPECT_FALSE(intake.Take(longer.data(), longer.size()).write) << "bytes behind the payload";
    EXPECT_FALSE(intake.Take(nullptr, 100).write);
    // The buffer is far shorter than the size claimed here, so the intake has to refuse on the
    // size alone, before it reads by it.
    EXPECT_FALSE(intake.Take(good.data(), static_cast<std::size_t>(kMaxFrameSize) + 1).write);
    // The untouched frame is taken last, which also shows that the refusals before it left the
    // intake usable.
    EXPECT_TRUE(intake.Take(good.data(), good.size()).write);
}

TEST(BakvocIntake, AnEmptyOrBackwardRangeTakesNothing) {
    const std::time_t t = Local(2024, 3, 1, 9, 0, 5);
    const auto frame = MakeFrame(static_cast<std::uint32_t>(t), kKey);
    // The first end equals the begin and the second lies a minute before it. The casts give the
    // list one element type.
    for (std::int64_t end : {static_cast<std::int64_t>(t), static_cast<std::int64_t>(t - 60)}) {
        CBackupIntake intake;
        intake.SetRange(t, end);
        EXPECT_FALSE(intake.Take(frame.data(), frame.size()).write);
    }
}

TEST(BakvocNames, SlotNamesAreNeverTakenTwice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::time_t slot = Local(2024, 3, 1, 9, 10, 0);
    const QString first = bakvoc::FreeBackupPath(dir.path(), QStringLiteral("DVR 1"), 3, slot);
    EXPECT_EQ(first, dir.path() + QStringLiteral("/DVR 1 CH03 24-03-01 09-10 Backup.kvx"));

    struct Taken {
        const char* what;
        QString path;
        QString next;
    };
    // The files made below stay in place, so each row's next name is the answer once its own file
    // and those of the earlier rows exist.
    const QString stem = dir.path() + QStringLiteral("/DVR 1 CH03 24-03-01 09-10 Backup");
    // A name counts as taken even when only its unfinished file or index exists. With _1.kvx.part
    // on disk the answer is _2.kvx, though no _1.kvx is there.
    const Taken taken[] = {
        {"the name itself", stem + ".kvx", stem + "_1.kvx"},
        {"a part file under the next name", stem + "_1.kvx.part", stem + "_2.kvx"},
        {"a part index under the next", stem + "_2.kvx.part.imsi", stem + "_3.kvx"},
    };
    for (const Taken& t : taken) {
        QFile f(t.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << t.what;
        f.close();
        EXPECT_EQ(bakvoc::FreeBackupPath(dir.path(), QStringLiteral("DVR 1"), 3, slot), t.next)
            << t.what;
    }
}

TEST(BakvocNames, ServerNamesStayInsideTheFolder) {
    const std::time_t slot = Local(2024, 3, 1, 23, 50, 0);
    // Slash, backslash and colon each become one underscore, while the leading dots stay because
    // other characters follow them.
    const QString name =
        bakvoc::BackupFileName(QStringLiteral("/b"), QStringLiteral("../x\\y:z"), 12, slot);
    EXPECT_EQ(name, QStringLiteral("/b/.._x_y_z CH12 24-03-01 23-50 Backup.kvx"));
    // A name made only of dots would mean a folder, so here the dots themselves are replaced, one
    // underscore for each.
    EXPECT_EQ(bakvoc::BackupFileName(QStringLiteral("/b"), QStringLiteral(".."), 1, slot),
              QStringLiteral("/b/__ CH01 24-03-01 23-50 Backup.kvx"));
}

}  // namespace
