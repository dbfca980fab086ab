/*
 * Joins the start arguments into one line and decides from it, with a token callback, whether
 * login is skipped.
 */
#include "viewer/main/StartupCommand.h"

namespace kxstart {

QString CommandLineOf(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' '));
}

bool IsManagerCall(const QString& commandLine) {
    return commandLine == QLatin1String(kManagerCall);
}

bool SkipsLogin(const QString& commandLine, const QString& token,
                const std::function<bool(const QString&)>& confirm) {
    // The callback runs only after these checks, since calling an empty std::function would throw.
    if (!IsManagerCall(commandLine) || token.isEmpty() || !confirm) {
        return false;
    }
    return confirm(token);
}

}  // namespace kxstart
