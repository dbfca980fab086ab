// Keeps the screen saver away while the viewer runs, by asking the desktop
// session to hold it off (org.freedesktop.ScreenSaver). The hold ends with
// Release, with the object, or when the program ends in any way, so a
// crash never leaves the screen saver off for the whole desktop.
#pragma once

#include <QString>

#include <cstdint>

class CScreenSaverInhibitor {
public:
    CScreenSaverInhibitor() = default;
    ~CScreenSaverInhibitor();
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

    // False when no session bus or screen saver service answers.
    bool Inhibit(const QString& application, const QString& reason);
    void Release();
    bool IsHeld() const { return m_bHeld; }

private:
    std::uint32_t m_cookie = 0;
    bool m_bHeld = false;
};
