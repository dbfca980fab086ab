// What Kestrin, Manzor and Bakmor check before their window opens, and how
// they say why they do not start: the user's private link folder (it holds
// the single-instance locks and the links between the programs) and the
// settings file (it holds the program password, so a program must never run
// on the defaults because the file could not be read).
#pragma once

#include <QString>

namespace platform {
class Settings;
}

class CStartupCheck {
public:
    // Makes the folder (0700) when it is missing; "" when it is then a
    // folder of this user that nobody else may use, else why not.
    static QString PrepareLinkFolder(const QString& folder);
    // "" when the settings file can be read or does not exist yet, else a
    // text naming the file and the cause.
    static QString SettingsProblem(const platform::Settings& settings);

    // "<program> does not start: <why>" on the standard error, and in a
    // message box where a screen can show one.
    static void Refuse(const QString& program, const QString& why);
};
