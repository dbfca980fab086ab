// printhost --kvx FILE --pdf OUT [--zoom N] [--align 0|1|2] [--caption 0|1]
//           [--text T] [--size S] [--seconds N]
// Plays a recording's first picture in a live tile and prints it through
// the print dialog (dialog 147) into a PDF file, on an A4 sheet; the
// system's print dialog is skipped. Not a program of the suite: it is how
// printing is tried without a printer. Settings and the database live in a
// temporary folder, never in the user's profile.
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/settings.h"
#include "tools/toolargs/ParserArgs.h"
#include "viewer/search/CPrintImageDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

template <class W>
W* Control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

int Fail(const char* what) {
    std::fprintf(stderr, "printhost: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Prints a recording's first picture through the print dialog into a PDF file.");
    parser.addHelpOption();
    const QCommandLineOption kvxOpt("kvx", "The recording (.kvx).", "file");
    const QCommandLineOption pdfOpt("pdf", "The PDF file to write.", "file");
    const QCommandLineOption zoomOpt("zoom", "Zoom in percent.", "n", "100");
    const QCommandLineOption alignOpt("align", "0 left, 1 centre, 2 right.", "a", "1");
    const QCommandLineOption captionOpt("caption", "Print the caption line (0 or 1).", "c", "1");
    const QCommandLineOption textOpt("text", "The free text.", "t");
    const QCommandLineOption sizeOpt("size", "Text size in points, one of the size list's.", "s",
                                     "10");
    const QCommandLineOption secondsOpt("seconds", "Show the dialog this long before printing.",
                                        "n", "0");
    parser.addOptions(
        {kvxOpt, pdfOpt, zoomOpt, alignOpt, captionOpt, textOpt, sizeOpt, secondsOpt});
    // An unknown option ends the tool with 2, before anything is written.
    if (const int exit = toolargs::CheckParser(parser, "printhost"); exit >= 0) {
        return exit;
    }
    if (!parser.isSet(kvxOpt) || !parser.isSet(pdfOpt)) {
        std::fprintf(stderr,
                     "usage: printhost --kvx FILE --pdf OUT [--zoom N] [--align 0|1|2] "
                     "[--caption 0|1] [--text T] [--size S] [--seconds N]\n");
        return 2;
    }
    bool zoomIsNumber = false;
    parser.value(zoomOpt).toInt(&zoomIsNumber);
    if (!zoomIsNumber) {
        // The dialog would ask the operator to mend it; there is none here.
        return Fail("--zoom wants an integer");
    }
    const int align = parser.value(alignOpt).toInt();
    if (align < 0 || align > 2) {
        return Fail("--align wants 0, 1 or 2");
    }

    QTemporaryDir profile;
    if (!profile.isValid()) {
        return Fail("no temporary folder");
    }
    const QString folder = profile.path() + QLatin1Char('/');
    const QString settingsFile = profile.filePath(QStringLiteral("Kestrin.ini"));
    platform::Settings settings(settingsFile);
    try {
        CDaoDatabase db;
        db.Open(CDaoDatabase::DefaultPath(folder));
        CUiStringTable::Instance().Load(&db, CUiStringTable::kViewer);
    } catch (const CDaoException&) {
        return Fail("no database for the dialog's texts");
    }

    QWidget host;
    host.resize(372, 260);
    CKVXLiveWnd tile(folder, &host, settingsFile);
    tile.ReadConfig();
    tile.InitView(0, 0, 352, 240, 352, 240);
    tile.SetShowRect(10, 10, 352, 240, 0);
    host.show();
    tile.show();
    if (!tile.PlayFile(0, 0, -1, parser.value(kvxOpt), false)) {
        return Fail("not a recording");
    }
    tile.PlayReady();
    if (tile.Pipeline().PicturesShown() == 0) {
        return Fail("the recording shows no picture");
    }

    CPrintImageDlg dlg(&tile, settings);
    const QString pdf = parser.value(pdfOpt);
    dlg.SetPrinterChooser([pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    auto* size = Control<QComboBox>(dlg, CPrintImageDlg::IDC_SIZE);
    const int sizeIndex = size->findText(parser.value(sizeOpt));
    if (sizeIndex < 0) {
        return Fail("--size wants one of 10, 12, 14, 16, 18, 20");
    }
    size->setCurrentIndex(sizeIndex);
    Control<QLineEdit>(dlg, CPrintImageDlg::IDC_ZOOM)->setText(parser.value(zoomOpt));
    const int alignIds[] = {CPrintImageDlg::IDC_ALIGN_LEFT, CPrintImageDlg::IDC_ALIGN_CENTRE,
                            CPrintImageDlg::IDC_ALIGN_RIGHT};
    Control<QRadioButton>(dlg, alignIds[align])->setChecked(true);
    Control<QCheckBox>(dlg, CPrintImageDlg::IDC_CAPTION_ON)
        ->setChecked(parser.value(captionOpt).toInt() != 0);
    Control<QPlainTextEdit>(dlg, CPrintImageDlg::IDC_TEXT)->setPlainText(parser.value(textOpt));
    dlg.show();
    // The refresh takes the controls' values, as the operator's clicks do.
    dlg.OnRefresh();
    Wait(parser.value(secondsOpt).toInt() * 1000);
    if (!dlg.OnPrint()) {
        return Fail("the print failed");
    }
    std::printf("printhost: %s %dx%d \"%s\"\n", qUtf8Printable(pdf), dlg.PictureWidth(),
                dlg.PictureHeight(), qUtf8Printable(dlg.m_strCaption));
    dlg.hide();
    tile.CHClose();
    return 0;
}
