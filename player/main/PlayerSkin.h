// The player window's look, shared by its parts: its pictures and its face.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace player {

// The picture ":/player/<name>.png".
QImage Art(const QString& name);
// The picture numbered id, with a suffix such as "_over" or "_on".
QImage Art(int id, const char* suffix = "");

// The dialog's font by the system language: "MS UI Gothic" for Japanese,
// "굴림" for Korean, "Lucida Console" otherwise, 9 points.
QFont DialogFont();

}  // namespace player
