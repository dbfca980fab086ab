// Listening: the audio of a live tile is played only while that tile is the
// selected one, and its block is freed whether it is played or not.
#pragma once

#include "platform/notice.h"

class CAudioDevice;

// Handles one WM_LIVE_AUDIO notice (wParam: the tile, block: its AudioBlock).
// Returns true when the block went to the device.
bool PlayLiveAudio(CAudioDevice* device, bool closing, platform::WPARAM selectedTile,
                   platform::NoticeEvent& notice);
