// The viewer's command line at start: "MANACALL" (the whole line, exactly)
// says the manager started it, and then the start-up password prompt is
// skipped, but only when the manager also confirms the one-time token it
// handed over. Anything else asks for the password.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kxstart {

inline constexpr char kManagerCall[] = "MANACALL";
// The manager's window, which confirms its tokens.
inline constexpr char kManagerTitle[] = "Manzor ver 1.3.3";

// The whole command line: the arguments after the program, joined by one
// blank each.
QString CommandLineOf(const QStringList& arguments);

// True when the line is exactly "MANACALL".
bool IsManagerCall(const QString& commandLine);

// True when the start-up prompt is skipped: the line is "MANACALL" and
// `confirm` (the manager, over the window link) accepts the token.
bool SkipsLogin(const QString& commandLine, const QString& token,
                const std::function<bool(const QString&)>& confirm);

}  // namespace kxstart
