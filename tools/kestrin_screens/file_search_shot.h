// The search window's File page over a folder of recordings.
#pragma once

#include <QString>

// Eight ten-minute recordings of channels 1-4 from 22 March 2007 14:30,
// written by the recorder's own writer into folder; false when one failed.
bool MakeDemoRecordings(const QString& folder);
// Writes dlg_388.png into out; false when it could not.
bool ShootFileSearch(const QString& out);
