// The print dialog offscreen, on a live tile playing a recording and on a
// gateway tile: its controls and texts, the picture and caption it takes,
// the zoom field's size labels, the caption switch in the preview and on
// paper, the keys, what Cancel and a bad zoom leave unprinted, and the
// print dialog on a system without printers, which makes a PDF file.
#include "common/db/CDaoDatabase.h"
#include "common/db/CUiStringTable.h"
#include "gatewnd/CKVXGateWnd.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/settings.h"
#include "tests/gateway/gateway_fixture.h"
#include "tests/search/print_fixture.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CFontPreviewCombo.h"
#include "viewer/search/CPrintImageDlg.h"
#include "viewer/search/IGatePictureSource.h"
#include "viewer/search/PrintAction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using D = CPrintImageDlg;

// Looks a control up by its object name, so id 5 means a child called "ctl_5". The result is null
// when no child has that name or when it is not a W; asking for plain QWidget accepts a control of
// any kind.
template <class W>
W* Control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Keeps the event loop turning for the whole time rather than sleeping, so timers, posted events
// and repaints triggered by a test are handled before it checks the result.
void WaitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Closes the first modal window of the given kind that comes up, as the
// operator's Cancel or OK would.
void CloseNextModal(const char* className, bool accept, bool* seen) {
    // Has to be started before the call that brings the window up, because that call blocks in its
    // own event loop and only a timer still runs there. The flag behind seen must stay alive until
    // the window has come.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, className, accept, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        // With no modal window, or one of another kind, the poll simply tries again 20 ms later.
        // inherits() also matches subclasses of the named class.
        if (dialog == nullptr || !dialog->inherits(className)) {
            return;
        }
        *seen = true;
        // Stopped before the dialog is closed, so one call closes one window. The timer is deleted
        // later because this lambda belongs to it and is still running.
        poll->stop();
        poll->deleteLater();
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    poll->start();
}

// A gateway tile: a picture of one colour per call, or none.
class FakeGate final : public IGatePictureSource {
public:
    bool CopyFrameImage(std::uint8_t* destination, std::size_t capacity) override {
        // Counted ahead of the checks, so refused copies show up in calls as well.
        ++calls;
        // The buffer needs three bytes for each pixel. A refusal returns before the destination is
        // touched.
        if (!hasPicture || capacity < kWidth * kHeight * 3u) {
            return false;
        }
        // The same byte goes into all three channels, so the picture is an even grey: fill 0x40
        // reads back as qRgb(0x40, 0x40, 0x40).
        std::memset(destination, fill, kWidth * kHeight * 3u);
        return true;
    }
    bool hasPicture = true;
    std::uint8_t fill = 0x40;
    int calls = 0;
};

// Each test gets its own folder, settings file and tile, with a recording already playing and at
// least one picture shown. The tests build the dialog themselves, since it takes its picture and
// reads its settings while being constructed.
class PrintDialogTest : public ::testing::Test {
protected:
    // Runs once for all the tests here. The folder is static so that the database file's place
    // exists until the program ends.
    static void SetUpTestSuite() {
        static QTemporaryDir db;
        CDaoDatabase database;
        database.Open(CDaoDatabase::DefaultPath(db.path() + QLatin1Char('/')));
        CUiStringTable::Instance().Load(&database, CUiStringTable::kViewer);
    }

    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body but not TearDown, which is why TearDown
        // checks whether there is a tile.
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<platform::Settings>(dir.filePath(QStringLiteral("k.ini")));
        const QString kvx = printtest::WriteRecording(dir.filePath(QStringLiteral("rec")));
        ASSERT_FALSE(kvx.isEmpty());
        host.resize(400, 300);
        // The tile is given the same k.ini that the settings object was opened on.
        tile = std::make_unique<CKVXLiveWnd>(dir.path() + "/", &host,
                                             dir.filePath(QStringLiteral("k.ini")));
        tile->ReadConfig();
        ASSERT_TRUE(tile->InitView(0, 0, 352, 240, 352, 240));
        tile->SetShowRect(10, 10, 352, 240, 0);
        host.show();
        tile->show();
        ASSERT_TRUE(tile->PlayFile(0, 0, -1, kvx, false));
        tile->PlayReady();
        // The dialog copies whatever the tile holds when it is constructed, so a test may not
        // start until a picture has actually been shown.
        ASSERT_GT(tile->Pipeline().PicturesShown(), 0);
    }
    void TearDown() override {
        // The tile is closed and destroyed here, while the host widget and the folder it was given
        // still exist.
        if (tile) {
            tile->CHClose();
        }
        tile.reset();
    }

    // The page drawn at 0.1 mm a pixel.
    static QImage Paper(const D& dlg) {
        // An A4 sheet of 210 x 297 mm at ten pixels a millimetre. DrawPage works in hundredths of
        // a millimetre, so the 0.1 scale puts its 3000 at pixel row 300.
        QImage paper(2100, 2970, QImage::Format_RGB32);
        // A new QImage has undefined contents, and the ink count relies on untouched paper being
        // white.
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.scale(0.1, 0.1);
        dlg.DrawPage(painter);
        return paper;
    }
    // Pixels in a band of the paper that are not white, and those that are red.
    static int Inked(const QImage& paper, int top, int bottom, int* red = nullptr) {
        // Covers the rows from top up to but not including bottom, over the full width, so
        // neighbouring bands can share a limit without counting a row twice.
        int inked = 0;
        int reds = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < paper.width(); ++x) {
                const QRgb c = paper.pixel(x, y);
                // A pixel is ink as soon as one channel falls below 200, so very pale edge pixels
                // do not count. Pure red (255, 0, 0) is ink through its green and blue and is
                // counted as red too; black is ink only.
                if (qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200) {
                    ++inked;
                    reds += qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100 ? 1 : 0;
                }
            }
        }
        if (red != nullptr) {
            *red = reds;
        }
        return inked;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Settings> settings;
    QWidget host;
    std::unique_ptr<CKVXLiveWnd> tile;
};

TEST_F(PrintDialogTest, ControlsTextsAndStartingValues) {
    D dlg(tile.get(), *settings);
    dlg.show();
    EXPECT_EQ(dlg.objectName(), QStringLiteral("dlg_147"));
    EXPECT_EQ(dlg.windowTitle(), UiText(24));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("이미지 출력"));
    struct Text {
        int id;
        int text;
    } texts[] = {
        {D::IDC_PICTURE_GROUP, 25}, {D::IDC_CAPTION_ON, 26},   {D::IDC_CHANNEL_INFO, 27},
        {D::IDC_ZOOM_GROUP, 28},    {D::IDC_ALIGN_GROUP, 29},  {D::IDC_ALIGN_LEFT, 30},
        {D::IDC_ALIGN_CENTRE, 31},  {D::IDC_ALIGN_RIGHT, 32},  {D::IDC_REFRESH, 33},
        {D::IDC_TEXT_GROUP, 34},    {D::IDC_FONT_GROUP, 35},   {D::IDC_FONT_LABEL, 36},
        {D::IDC_SIZE_LABEL, 37},    {D::IDC_EFFECT_LABEL, 38}, {D::IDC_BOLD, 39},
        {D::IDC_ITALIC, 40},        {D::IDC_UNDERLINE, 41},    {D::IDC_COLOUR_LABEL, 42},
        {D::IDC_PRINT, 43},         {D::IDC_CANCEL, 14},
    };
    // Where the text sits depends on the kind of control. Check boxes and radio buttons go through
    // the QAbstractButton branch. A control of another kind leaves shown empty and fails below.
    for (const Text& t : texts) {
        SCOPED_TRACE(t.id);
        QWidget* w = Control<QWidget>(dlg, t.id);
        ASSERT_NE(w, nullptr);
        QString shown;
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            shown = box->title();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            shown = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            shown = label->text();
        }
        // Without this check an unloaded string table could pass, with an empty text on both sides
        // of the comparison.
        EXPECT_FALSE(UiText(t.text).isEmpty());
        EXPECT_EQ(shown, UiText(t.text));
    }
    // These controls have no fixed text to compare, so only their presence is checked.
    for (int id : {D::IDC_PREVIEW, D::IDC_TEXT, D::IDC_ZOOM, D::IDC_SIZE, D::IDC_FONT,
                   D::IDC_CAPTION, D::IDC_SIZE_X, D::IDC_SIZE_Y, D::IDC_COLOUR}) {
        EXPECT_NE(Control<QWidget>(dlg, id), nullptr) << id;
    }

    // The recording's picture, its size, channel and time.
    EXPECT_EQ(dlg.PictureWidth(), 704);
    EXPECT_EQ(dlg.PictureHeight(), 240);
    EXPECT_EQ(dlg.Channel(), 3);
    // Formatted in local time, so the expected text follows the time zone of the machine running
    // the test.
    const QString time = QDateTime::fromSecsSinceEpoch(printtest::kStamp)
                             .toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    EXPECT_EQ(Control<QLineEdit>(dlg, D::IDC_CAPTION)->text(), QStringLiteral("3 CH : ") + time);
    EXPECT_EQ(Control<QLabel>(dlg, D::IDC_SIZE_X)->text(), QStringLiteral("X : 704"));
    EXPECT_EQ(Control<QLabel>(dlg, D::IDC_SIZE_Y)->text(), QStringLiteral("Y : 240"));
    EXPECT_EQ(Control<QLineEdit>(dlg, D::IDC_ZOOM)->text(), QStringLiteral("100"));
    EXPECT_TRUE(Control<QRadioButton>(dlg, D::IDC_ALIGN_CENTRE)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dlg, D::IDC_CAPTION_ON)->isChecked());
    EXPECT_EQ(Control<QComboBox>(dlg, D::IDC_SIZE)->count(), 6);
    EXPECT_EQ(Control<QComboBox>(dlg, D::IDC_SIZE)->currentText(), QStringLiteral("10"));
    EXPECT_EQ(Control<CColourPicker>(dlg, D::IDC_COLOUR)->GetColour(), 0u);

    // The preview: the whole picture, first row on top.
    const QImage preview = Control<QLabel>(dlg, D::IDC_PREVIEW)->pixmap().toImage();
    ASSERT_FALSE(preview.isNull());
    // Samples the middle column five pixels from either edge. Red at the top and blue at the
    // bottom would change places if the rows were taken upside down. The limit of 150 accepts
    // shades that are not pure.
    const QRgb top = preview.pixel(preview.width() / 2, 5);
    const QRgb bottom = preview.pixel(preview.width() / 2, preview.height() - 5);
    EXPECT_GT(qRed(top), 150);
    EXPECT_GT(qBlue(bottom), 150);
}

TEST_F(PrintDialogTest, FontChosenByTheFontNameSetting) {
    const QStringList faces = QFontDatabase::families();
    ASSERT_FALSE(faces.isEmpty());
    QString other;
    for (const QString& f : faces) {
        // Looks for an installed face other than the default, passing over private families and
        // the generic names, so that the third case asks for a real font by name.
        if (f != u"NanumGothic" && !QFontDatabase::isPrivateFamily(f) && f != u"Sans Serif" &&
            f != u"Serif" && f != u"Monospace") {
            other = f;
            break;
        }
    }
    // An unset name and "MS Sans Serif" both lead to NanumGothic, whereas an unknown name falls to
    // the first face in the list and not to the default.
    struct Case {
        QString setting;
        QString selected;  // empty: the list's first face
    } cases[] = {
        {QString(), QStringLiteral("NanumGothic")},  // the default, as installed here
        {QStringLiteral("MS Sans Serif"), QStringLiteral("NanumGothic")},
        {other, other},
        {QStringLiteral("No Such Face"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        // Written before the dialog is built, and the dialog is never shown, so the constructor
        // alone must make the choice.
        settings->SetString(QStringLiteral("FontName"), c.setting);
        D dlg(tile.get(), *settings);
        auto* fonts = Control<CFontPreviewCombo>(dlg, D::IDC_FONT);
        EXPECT_EQ(fonts->currentText(), c.selected.isEmpty() ? fonts->itemText(0) : c.selected);
    }
}

TEST_F(PrintDialogTest, ZoomFieldShowsThePrintedSizeOnKeyRelease) {
    D dlg(tile.get(), *settings);
    dlg.show();
    auto* zoom = Control<QLineEdit>(dlg, D::IDC_ZOOM);
    zoom->setFocus();
    // The cases build on each other: the last two expect the labels left by the 200 case. For 33
    // the exact sizes are 232.32 and 79.2, shown as 232 and 79.
    struct Case {
        const char* typed;
        const char* x;
        const char* y;
    } cases[] = {
        // Pixels times zoom: the half-height doubling is the page's alone.
        {"50", "X : 352", "Y : 120"},
        {"33", "X : 232", "Y : 79"},
        {"200", "X : 1408", "Y : 480"},
        // Letters cannot be typed; an empty field leaves the labels.
        {"abc", "X : 1408", "Y : 480"},
        {"", "X : 1408", "Y : 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zoom->selectAll();
        QTest::keyClick(zoom, Qt::Key_Backspace);
        QTest::keyClicks(zoom, QString::fromLatin1(c.typed));
        // Shift changes no text but gives one more key release once the field is complete, and the
        // release is what updates the labels.
        QTest::keyClick(zoom, Qt::Key_Shift);
        EXPECT_EQ(Control<QLabel>(dlg, D::IDC_SIZE_X)->text(), QString::fromLatin1(c.x));
        EXPECT_EQ(Control<QLabel>(dlg, D::IDC_SIZE_Y)->text(), QString::fromLatin1(c.y));
    }
}

TEST_F(PrintDialogTest, CaptionSwitchEmptiesTheLineInThePreviewAndOnPaper) {
    D dlg(tile.get(), *settings);
    dlg.show();
    auto* caption = Control<QLineEdit>(dlg, D::IDC_CAPTION);
    auto* on = Control<QCheckBox>(dlg, D::IDC_CAPTION_ON);
    Control<QPlainTextEdit>(dlg, D::IDC_TEXT)->setPlainText(QStringLiteral("Gate 3"));
    Control<CColourPicker>(dlg, D::IDC_COLOUR)->SetColour(platform::MakeColorref(255, 0, 0));
    // Needed after controls are set from code and before the page is drawn. The clicks on the
    // caption switch further down are followed by drawing without it.
    ASSERT_TRUE(dlg.UpdateData(true));
    // 704 x 240 at 100 %: the caption between 158.8 and 164.8 mm down (at
    // 0.1 mm a pixel), the text from 184.8 mm.
    const int captionTop = (3000 + 12480 + 300) / 10;
    // In hundredths of a millimetre the picture starts at 3000 and is 12480 high, 26 for each of
    // its 480 printed rows (240 doubled). The caption band is therefore pixel rows 1578 to 1648,
    // and the text starts at row 1848.
    const int captionBottom = (3000 + 12480 + 1000) / 10;
    const int textTop = (3000 + 12480 + 3000) / 10;
    int red = 0;
    const QImage withCaption = Paper(dlg);
    EXPECT_GT(Inked(withCaption, captionTop, captionBottom), 50);
    EXPECT_EQ(Inked(withCaption, captionBottom, textTop), 0);
    EXPECT_GT(Inked(withCaption, textTop, 2700, &red), 50);
    EXPECT_GT(red, 50);  // the text in its colour
    // The picture: 30 mm down, 9.48 mm in.
    EXPECT_EQ(Inked(withCaption, 0, 299), 0);
    // The left edge at 9.48 mm is pixel 94.8, so column 95 is the first one fully inside the
    // picture and column 93 is still paper.
    EXPECT_GT(qRed(withCaption.pixel(95, 301)), 150);
    // The picture ends at row 1548, so row 1545 lies just inside its bottom edge.
    EXPECT_GT(qBlue(withCaption.pixel(1000, 1545)), 150);
    EXPECT_EQ(withCaption.pixel(93, 1000), qRgb(255, 255, 255));

    // Clicks on the box at the left end. The default is the middle of the widget, which can miss
    // the clickable part when the check box is wider than its text.
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(4, on->height() / 2));
    EXPECT_FALSE(on->isChecked());
    EXPECT_TRUE(caption->text().isEmpty());
    const QImage without = Paper(dlg);
    EXPECT_EQ(Inked(without, captionTop, captionBottom), 0);
    EXPECT_GT(Inked(without, textTop, 2700), 50);

    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(4, on->height() / 2));
    EXPECT_TRUE(caption->text().startsWith(QStringLiteral("3 CH : ")));
}

TEST_F(PrintDialogTest, EscIsSwallowedCancelCloses) {
    D dlg(tile.get(), *settings);
    // open() returns at once, unlike exec(), so the test can go on sending keys to the dialog.
    dlg.open();
    WaitMs(50);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // A key the field does not use is passed on to its parent, so Esc has to be swallowed on this
    // path as well as when sent to the dialog directly.
    QTest::keyClick(Control<QLineEdit>(dlg, D::IDC_ZOOM), Qt::Key_Escape);
    WaitMs(50);
    EXPECT_TRUE(dlg.isVisible());
    Control<QAbstractButton>(dlg, D::IDC_CANCEL)->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(PrintDialogTest, CancelAndABadZoomPrintNothing) {
    D dlg(tile.get(), *settings);
    dlg.show();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    int asked = 0;

    // The print dialog itself, cancelled.
    dlg.SetPrinterChooser([&](QPrinter& printer, QWidget* parent) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return D::RunPrintDialog(printer, parent);
    });
    bool seen = false;
    // Set going before OnPrint, which does not return until the print dialog is closed.
    CloseNextModal("QPrintDialog", false, &seen);
    EXPECT_FALSE(dlg.OnPrint());
    EXPECT_TRUE(seen);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));

    // A zoom that is no number: the operator is told and nothing is asked.
    Control<QLineEdit>(dlg, D::IDC_ZOOM)->clear();
    seen = false;
    CloseNextModal("QMessageBox", true, &seen);
    EXPECT_FALSE(dlg.OnPrint());
    EXPECT_TRUE(seen);
    // Still 1: the zoom is checked before the printer chooser is called.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));

    // The same print, chosen: one page in the file.
    Control<QLineEdit>(dlg, D::IDC_ZOOM)->setText(QStringLiteral("100"));
    // Answers yes without showing a dialog, so OnPrint goes straight on to print.
    dlg.SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(dlg.OnPrint());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintDialogTest, GatewayTilePictureAndARefusedCopy) {
    // Declared before the dialog so that it outlives it; the dialog goes back to this object at
    // every refresh.
    FakeGate gate;
    D dlg(&gate, *settings);
    dlg.show();
    EXPECT_EQ(dlg.PictureWidth(), 360);
    EXPECT_EQ(dlg.PictureHeight(), 243);
    EXPECT_EQ(dlg.Channel(), 1);
    // The time is not known in advance here, so only the channel and the form of the date are
    // checked.
    EXPECT_TRUE(Control<QLineEdit>(dlg, D::IDC_CAPTION)
                    ->text()
                    .contains(QRegularExpression(
                        QStringLiteral("^1 CH : \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d$"))));
    EXPECT_EQ(Control<QLabel>(dlg, D::IDC_SIZE_X)->text(), QStringLiteral("X : 360"));
    EXPECT_EQ(dlg.Picture().pixel(0, 0), qRgb(0x40, 0x40, 0x40));

    // A new copy replaces the picture; a refused one keeps it.
    gate.fill = 0x80;
    Control<QAbstractButton>(dlg, D::IDC_REFRESH)->click();
    EXPECT_EQ(dlg.Picture().pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    gate.hasPicture = false;
    Control<QAbstractButton>(dlg, D::IDC_REFRESH)->click();
    // One copy when the dialog was built and one for each click, the refused one included. Showing
    // the dialog takes no copy of its own.
    EXPECT_EQ(gate.calls, 3);
    EXPECT_EQ(dlg.PictureWidth(), 360);
    EXPECT_EQ(dlg.Picture().pixel(0, 0), qRgb(0x80, 0x80, 0x80));

    // A tile that never had a picture prints none.
    FakeGate empty;
    empty.hasPicture = false;
    // Never shown, so the empty picture and the "X : 0" label come from the constructor.
    D none(&empty, *settings);
    EXPECT_EQ(none.PictureWidth(), 0);
    EXPECT_TRUE(none.Picture().isNull());
    EXPECT_EQ(Control<QLabel>(none, D::IDC_SIZE_X)->text(), QStringLiteral("X : 0"));
}

TEST_F(PrintDialogTest, PrintActionRunsTheDialogOnTheLiveTileThenTheGatewayTile) {
    CKVXGateWnd gate(dir.path() + "/", &host, dir.filePath(QStringLiteral("k.ini")));
    // Two pixels more each way than the 360 x 243 picture.
    ASSERT_TRUE(gate.Create(0, 0, 362, 245, 0));
    // A gateway tile has a picture to print once a frame came.
    const gatewaytest::Bytes frame =
        gatewaytest::Ztv(2, gatewaytest::Bytes(gatewaytest::kPictureBytes, 0x80));
    gate.DrawRawImage(static_cast<std::uint32_t>(frame.size()), 1, frame.data());
    ASSERT_TRUE(gate.Picture().HasPicture());
    // With both tiles given, the live one's dialog comes first, 704 wide, and the gateway's
    // second, 360 wide. A null tile is passed over, and two nulls show no dialog.
    struct Case {
        CKVXLiveWnd* live;
        CKVXGateWnd* gate;
        std::vector<int> widths;  // of the pictures, one per dialog shown
    } cases[] = {
        {tile.get(), &gate, {704, 360}},
        {tile.get(), nullptr, {704}},
        {nullptr, &gate, {360}},
        {nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths.size());
        std::vector<int> widths;
        // Each dialog that comes up is noted and cancelled.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&widths] {
            auto* dlg = dynamic_cast<CPrintImageDlg*>(QApplication::activeModalWidget());
            // The width is read before reject(), which ends this dialog and lets RunPrintAction go
            // on to the next. The visibility check keeps a dialog already closed from being noted
            // again.
            if (dlg != nullptr && dlg->isVisible()) {
                widths.push_back(dlg->PictureWidth());
                dlg->reject();
            }
        });
        poll.start();
        // Returns only when its dialogs have been closed, so the poll must already be running.
        RunPrintAction(c.live, c.gate, *settings, &host);
        poll.stop();
        EXPECT_EQ(widths, c.widths);
    }
}

// No printer on the system: the print dialog still offers the page as a
// PDF file, named after the picture, beside the snapshots; its text reads
// back with its spaces.
TEST_F(PrintDialogTest, WithoutPrintersThePrintDialogMakesAPdfFile) {
    // With printers installed the dialog need not start on the PDF entry, and the checks below
    // would not hold.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "this system has printers";
    }
    const QString snapshots = dir.filePath(QStringLiteral("Image"));
    ASSERT_TRUE(QDir().mkpath(snapshots));
    settings->SetJpegFolder(snapshots);
    D dlg(tile.get(), *settings);
    dlg.show();
    Control<QPlainTextEdit>(dlg, D::IDC_TEXT)->setPlainText(QStringLiteral("정문 카메라 3번"));
    const QString pdf = dlg.PdfFileName();
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(snapshots).absoluteFilePath());
    // The channel is padded to two digits, so channel 3 gives CH03, followed by the same time text
    // as in the caption.
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("CH03 %1.pdf").arg(dlg.TimeText()));

    // The operator takes what the dialog offers: the file choice with the
    // name filled in.
    QString printerShown;
    QString fileShown;
    QStringList otherWindows;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* print = qobject_cast<QPrintDialog*>(modal);
        // Applies only once OK has been dealt with; a window that comes up before then is left
        // alone.
        if (seen && modal != nullptr && print == nullptr && modal != &dlg) {
            // Whatever the print dialog brings up instead of printing (a
            // complaint of no printer) is noted and closed.
            otherWindows << modal->metaObject()->className();
            modal->close();
            return;
        }
        if (print == nullptr || !print->isVisible()) {
            return;
        }
        // The print dialog is still open at a later poll, so OK did not finish it. Rejecting it
        // lets OnPrint return false and the test fail instead of hanging.
        if (seen) {
            print->reject();
            return;
        }
        seen = true;
        // Found by the object names Qt's own print dialog gives these widgets. If one is missing,
        // its text stays empty and the comparison after printing fails.
        auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename"));
        printerShown = printers != nullptr ? printers->currentText() : QString();
        fileShown = file != nullptr && file->isVisible() ? file->text() : QString();
        auto* buttons = print->findChild<QDialogButtonBox*>();
        QAbstractButton* ok = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        // Pressed from the event loop, so this poll goes on meanwhile.
        if (ok != nullptr) {
            QTimer::singleShot(0, ok, &QAbstractButton::click);
        } else {
            print->reject();
        }
    });
    poll.start();
    EXPECT_TRUE(dlg.OnPrint());
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.join(QLatin1Char(' ')).toStdString();
    // Translated in QPrintDialog's own context, so the comparison holds in whatever language Qt
    // shows the entry.
    EXPECT_EQ(printerShown, QPrintDialog::tr("Print to File (PDF)"));
    EXPECT_EQ(fileShown, pdf);
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess text;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. If it cannot
    // be started, the wait returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("3 CH : %1").arg(dlg.TimeText())))
        << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("정문 카메라 3번"))) << read.toStdString();
    EXPECT_FALSE(read.contains(QChar(1))) << "a space read back as U+0001";
}

}  // namespace
