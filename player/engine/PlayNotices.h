// Message numbers of the notices the player's video window posts to the
// player's main window. Every one carries the window as wParam.
#pragma once

#include "livewnd/pipeline/LiveNotices.h"
#include "platform/notice.h"

// lParam: the open that ended (CPlayEngine::OpenGeneration), so a notice
// still queued from an earlier file is told apart.
constexpr unsigned WM_PLAY_FILE_END = platform::WM_USER + 1121;
// lParam: the shown frame's time (seconds since 1970).
constexpr unsigned WM_PLAY_POSITION = platform::WM_USER + 1123;
