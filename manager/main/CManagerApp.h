// The manager program's start: one copy only (a second ends silently), the
// viewer's call recognised only with its one-time token, then the main
// window runs until it ends.
#pragma once

#include <QString>
#include <QStringList>

class CManagerApp {
public:
    static constexpr const char* kLockName = "Talvek of Manzor";
    static constexpr const char* kViewerCall = "VIEWCALL";
    static constexpr const char* kViewerTitle = "Kestrin";
    // Another program folder than the executable's (tests, demos).
    static constexpr const char* kProgramFolderEnv = "KX_PROGRAM_FOLDER";
    // The settings file the viewer shares (tests); the user's profile when unset.
    static constexpr const char* kSettingsFileEnv = "KX_SETTINGS_FILE";

    // The whole command line: the arguments joined by one blank each.
    static QString CommandLineOf(const QStringList& arguments);
    // True when the line is exactly "VIEWCALL" and the viewer confirms the token.
    static bool IsViewerCall(const QString& commandLine, const QString& token,
                             const QString& viewerTitle = QString::fromLatin1(kViewerTitle));

    // Runs the program; the process's exit code.
    int InitInstance(int argc, char** argv);
};
