// Small helpers shared by the Utrix controls and the programs: control ids
// taken from object names, and numbered bitmaps from the resources (built in
// Utrix), with the colour helpers of UtrixColor.h.
#pragma once

#include "uictrl/UtrixColor.h"
#include "uictrl/UtrixExport.h"

#include <QImage>

class QWidget;

namespace utrix {

// The control id of a widget named "ctl_<id>", else 0.
UTRIX_API int ControlId(const QWidget* w);

// Sets the object name "ctl_<id>".
UTRIX_API void SetControlId(QWidget* w, int id);

// The bitmap numbered id (":/bmp/<id>.png"), null when there is none.
UTRIX_API QImage LoadBitmapResource(unsigned id);

}  // namespace utrix
