// The one-time token that lets one program of the suite start the other
// without its password prompt ("MANACALL", "VIEWCALL"). The word on the
// command line alone proves nothing: anyone can type it. So the running,
// unlocked program issues a random token, hands it to the program it starts
// in that program's environment (kEnvironmentName; a process's environment
// is readable only by its own user), and the started program asks the
// launcher over the user-private window link whether the token is one it
// issued. The launcher says yes once per token and only within its life
// time; a replayed, forged or stale token is refused.
#pragma once

#include "platform/window_link_frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

class CLaunchToken {
public:
    // The environment variable the launcher sets for the started program.
    static constexpr const char* kEnvironmentName = "KX_LAUNCH_TOKEN";
    // dwData of the window link message that asks the launcher; the data is
    // the token's text.
    static constexpr std::uint32_t kConfirmDwData = 0x4B584C54;  // "KXLT"
    // dwData of the window link message that asks a running program to show
    // its window and come to the front ("is it running?" in one step: no
    // listener means no such program runs).
    static constexpr std::uint32_t kRaiseDwData = 0x4B585241;  // "KXRA"
    // How long an issued token stays good.
    static constexpr std::chrono::seconds kLifetime{60};
    // A token is 32 random bytes as 64 hexadecimal characters.
    static constexpr int kTokenLength = 64;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit CLaunchToken(Clock clock = {});

    // A new token, remembered until it is confirmed or too old; empty when no
    // random bytes could be had.
    QString Issue();
    // True once for a token this object issued and that is still good.
    bool Confirm(const QString& token);

    // The launcher's answer to a window link message: 1 for a confirmed
    // token, 0 for any other message of this kind. False when the message is
    // not a token question (the caller handles it otherwise).
    bool HandleFrame(const platform::WindowFrame& frame, std::uint32_t* answer);

    // The started program's side: true when the launcher listening under
    // `launcherTitle` confirms `token`.
    static bool AskLauncher(const QString& launcherTitle, const QString& token,
                            int timeoutMs = 5000);
    // The token this process was started with (empty for none), read once
    // and taken out of the environment so children do not inherit it.
    static QString TakeFromEnvironment();

private:
    void Forget(std::chrono::steady_clock::time_point now);

    Clock m_clock;
    std::map<QString, std::chrono::steady_clock::time_point> m_issued;
};
