// The gateway tile's notice to its parent.
#pragma once

#include "platform/notice.h"

// wParam the tile, lParam 0 for a left click, 1 for a context-menu click.
constexpr unsigned WM_GATE_CLICK = platform::WM_USER + 2111;
