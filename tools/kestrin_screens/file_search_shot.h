// The search window's File page over a folder of recordings.
#pragma once

#include <QString>

// Writes dlg_388.png into out; false when it could not.
bool ShootFileSearch(const QString& out);
