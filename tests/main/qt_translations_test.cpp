// Qt's own texts speak the language of ours: with the translations
// installed, the standard buttons and the file, print and colour dialogs
// say what the programs' texts tell the user to press; and each of the four
// programs installs them at its start (its process maps Qt's catalogue).
#include "platform/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A new box is made for each call because its button text is looked up when the button is created.
// The box owns the button, so the text is returned by value before both are gone.
QString ButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

// Joins the label texts for a failure message, so a changed translation can be read from the
// output.
QString Labels(const QWidget& dialog) {
    QStringList all;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        all << label->text();
    }
    return all.join(QLatin1Char('|'));
}

// The match is exact, with the shortcut mark and the colon included.
bool AnyLabelSays(const QWidget& dialog, const QString& text) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == text) {
            return true;
        }
    }
    return false;
}

TEST(QtTranslations, StandardButtonsAndDialogsSpeakKorean) {
    ASSERT_EQ(QString::fromLatin1(platform::kUiLanguage), QStringLiteral("ko"));
    ASSERT_TRUE(QFile::exists(platform::QtTranslationsFolder() + QStringLiteral("/qt_ko.qm")))
        << "Qt's translations are not installed (qt6-translations-l10n)";
    // The English text is checked first to prove that the later Korean one comes from the install
    // call. It holds only while nothing earlier in this process has installed a translator.
    EXPECT_EQ(ButtonText(QDialogButtonBox::Yes), QStringLiteral("&Yes"));
    ASSERT_TRUE(platform::InstallQtTranslations());
    // Once is enough; a second call changes nothing.
    EXPECT_TRUE(platform::InstallQtTranslations());
    // The translators are children of the application, so a second one from the repeated call
    // would be counted here.
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);

    EXPECT_EQ(ButtonText(QDialogButtonBox::Yes), QStringLiteral("예(&Y)"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::No), QStringLiteral("아니요(&N)"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("취소"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("확인"));

    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), QStringLiteral("인쇄"));
    QFileDialog file(nullptr);
    // Qt's own dialog is needed: a native one brings the desktop's texts and has no QLabel
    // children to search.
    file.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(AnyLabelSays(file, QStringLiteral("파일 이름(&N):")))
        << "the file dialog's name field: " << Labels(file).toStdString();
    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(colour.windowTitle(), QStringLiteral("색 선택"));
}

// Each program started on its own, with a program folder and settings of
// this test's, until its process maps Qt's catalogue of standard texts.
TEST(QtTranslations, EveryProgramInstallsThemAtItsStart) {
    const QString bin = qEnvironmentVariable("KX_BIN_DIR");
    // The leading slash makes the whole file name match, in whatever folder the translations are
    // installed.
    const QString catalogue = QStringLiteral("/qtbase_ko.qm");
    for (const char* program : {"Kestrin", "Manzor", "Bakmor", "PlavioPlayer"}) {
        SCOPED_TRACE(program);
        // Fresh folders for each program keep one run's files out of the next. They are declared
        // before the process and so are removed after it.
        QTemporaryDir folder;
        QTemporaryDir runtime;
        ASSERT_TRUE(folder.isValid() && runtime.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the programs open their windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("KX_PROGRAM_FOLDER"), folder.path());
        env.insert(QStringLiteral("KX_SETTINGS_FILE"), folder.filePath(QStringLiteral("k.ini")));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProgram(bin + QLatin1Char('/') + QLatin1String(program));
        // All four get the folder and settings through the environment. Bakmor is also given both
        // as named options, and PlavioPlayer the folder as its one plain argument.
        if (QLatin1String(program) == QLatin1String("Bakmor")) {
            process.setArguments({QStringLiteral("--program-folder"), folder.path(),
                                  QStringLiteral("--settings"),
                                  folder.filePath(QStringLiteral("k.ini"))});
        } else if (QLatin1String(program) == QLatin1String("PlavioPlayer")) {
            process.setArguments({folder.path()});
        }
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        const QString maps = QStringLiteral("/proc/%1/maps").arg(process.processId());
        bool mapped = false;
        // Polls every 20 ms for up to 30 s, at most 1500 rounds, and stops as soon as the
        // catalogue appears. Only the waits are counted, so the real limit is a little longer.
        for (int waited = 0; waited < 30000 && !mapped; waited += 20) {
            // The list is opened anew in each round, because the mappings grow while the program
            // starts.
            QFile f(maps);
            if (f.open(QIODevice::ReadOnly)) {
                mapped = QString::fromUtf8(f.readAll()).contains(catalogue);
            }
            if (!mapped) {
                // A program that has ended will map nothing more, so waiting on would only delay
                // the failure.
                if (process.state() == QProcess::NotRunning) {
                    break;
                }
                // qWait keeps this process's events running, and QProcess needs them to notice
                // that the program has ended. A plain sleep would leave its state at running.
                QTest::qWait(20);
            }
        }
        EXPECT_TRUE(mapped) << "no " << catalogue.toStdString() << " in its maps; output "
                            << process.readAll().toStdString();
        // The programs do not end by themselves once they are up, so each is killed and waited for
        // before its folders are removed and the next one starts.
        process.kill();
        process.waitForFinished(10000);
    }
}

}  // namespace
