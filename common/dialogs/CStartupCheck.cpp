/*
 * Decides whether a program may start and reports why not. PrepareLinkFolder and SettingsProblem
 * each return an empty string for "go on" and a readable cause otherwise; such a cause is what
 * Refuse takes as its second argument. Refuse only reports: it returns to its caller, which has to
 * end the program itself.
 */
#include "common/dialogs/CStartupCheck.h"

#include "platform/file_calls.h"
#include "platform/settings.h"
#include "platform/window_link.h"

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>

QString CStartupCheck::PrepareLinkFolder(const QString& folder) {
    using State = platform::WindowLinkFolderState;
    State state = platform::CheckWindowLinkFolder(folder);
    // EEXIST means that the folder appeared between the check and the call. That is no failure
    // here, because the second check judges whatever now stands at that path.
    if (state == State::Missing) {
        // Made private from the start; an existing folder keeps its mode and
        // is judged as it is.
        if (!platform::MakeFolder(folder, 0700) && errno != EEXIST) {
            return QStringLiteral("the folder %1 could not be made: %2")
                .arg(folder, qt_error_string(errno));
        }
        state = platform::CheckWindowLinkFolder(folder);
    }
    const QString role = QStringLiteral(
        "it holds the programs' locks and links, so it must be a folder of yours that only you "
        "can use");
    switch (state) {
        case State::Private:
            return {};
        case State::Missing:
        case State::Failed:
            return QStringLiteral("the folder %1 could not be examined (%2)")
                .arg(folder, qt_error_string(errno));
        case State::NotAFolder:
            return QStringLiteral("%1 is not a folder but a link or a file; %2").arg(folder, role);
        case State::OtherOwner:
            return QStringLiteral("the folder %1 belongs to another user; %2").arg(folder, role);
        case State::OpenToOthers: {
            // Qt keeps the owner's, group's and others' bits a nibble apart.
            const auto bits = static_cast<unsigned>(QFile::permissions(folder));
            // Rebuilds the usual octal mode from the owner, group and other nibbles. A folder of
            // mode 0755 has 7, 5 and 5 there, which gives 7 << 6 | 5 << 3 | 5 and is printed as
            // 755.
            const unsigned mode = ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
            return QStringLiteral("the folder %1 can be used by other users (mode %2); %3")
                .arg(folder, QString::number(mode, 8), role);
        }
    }
    return {};
}

QString CStartupCheck::SettingsProblem(const platform::Settings& settings) {
    const QString why = settings.ReadProblem();
    if (why.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "the settings file %1 cannot be read (%2). It holds the program password, so the "
               "program does not run on its defaults; repair or move the file and start again.")
        .arg(settings.FileName(), why);
}

void CStartupCheck::Refuse(const QString& program, const QString& why) {
    const QString text = QStringLiteral("%1 does not start: %2").arg(program, why);
    // The text goes to the standard error first and is flushed, so it is already out while the
    // message box waits for an answer.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    // Nobody could answer a box on a screen that shows nothing.
    const QString platformName = QGuiApplication::platformName();
    // The cast gives null without an application object or with a console-only one; then the
    // standard error is all there is.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
        platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal")) {
        QMessageBox::critical(nullptr, program, text);
    }
}
