// Message numbers of the notices a live tile posts to its parent. Every one
// carries the tile as wParam.
#pragma once

#include "platform/notice.h"

constexpr unsigned WM_LIVE_AUDIO = platform::WM_USER + 1103;
constexpr unsigned WM_LIVE_CLICK = platform::WM_USER + 1111;
constexpr unsigned WM_LIVE_ZOOM = platform::WM_USER + 1112;
constexpr unsigned WM_PLAY_TIME = platform::WM_USER + 1122;
constexpr unsigned WM_LIVE_VIDEO_FORMAT = platform::WM_USER + 1131;
constexpr unsigned WM_LIVE_VIDEO_CODEC = platform::WM_USER + 1133;
