// The control bar's controls as plain tables: ids, places, bitmaps and
// tooltips of the 46 buttons, and the places that follow the bar's width.
#pragma once

#include <array>
#include <vector>

namespace kxbar {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};

// Bitmap ids of a button; 0 is none. The roll-over bitmap shows while the
// pointer is over it.
struct Look {
    unsigned normal = 0;
    unsigned pressed = 0;
    unsigned disabled = 0;
    unsigned rollOver = 0;
    bool operator==(const Look&) const = default;
};

constexpr int kChannels = 16;
constexpr int kFirstChannel = 1611;  // 1611-1626
constexpr int kFirstCaption = 1681;  // 1681-1696
constexpr int kFirstRelay = 1627;    // 1627-1630
constexpr int kRelays = 4;
constexpr int kFirstSpeed = 1701;  // 1701-1704: 1, 2, 4, 8
constexpr int kFirstPlay = 1706;   // 1706-1711
constexpr int kPlayButtons = 6;
constexpr int kTimeBar = 1011;
constexpr int kChannelLabel = 1131;
constexpr int kRelayLabel = 1132;
constexpr int kBackground = 1115;
constexpr int kHeight = 53;
constexpr unsigned kBackgroundBitmap = 1115;

enum PlayButton { kStop = 1706, kStepBack, kPlayBack, kPlayForward, kStepForward, kPause };

// The channel button looks.
constexpr Look kChannelIdle{341, 341, 343, 341};
constexpr Look kChannelLit{340, 340, 343, 340};
constexpr Look kChannelAll{339, 339, 343, 339};

struct ButtonSpec {
    int id;
    Rect place;  // empty: placed by the bar width
    Look look;
    int tooltip;  // UI text; 0: none (relays carry their own text)
};

// The 46 buttons in their order: channels, captions, relays, speeds,
// playback.
const std::vector<ButtonSpec>& Buttons();
const ButtonSpec* Button(int id);

// The caption of channel n (1-16): lit while enabled (its channel is on
// the page), greyed while disabled.
Look CaptionLook(int channel);
// A speed button (1701-1704), lit or not.
Look SpeedLook(int id, bool lit);
// A playback button (1706-1711), lit (the play mode) or not; the disabled
// bitmap is kept either way.
Look PlayLook(int id, bool lit);
// The speed of a speed button and back; 0 for anything else.
int SpeedOfButton(int id);
int ButtonOfSpeed(int speed);
// The playback button a play mode lights; 0 for modes that light none.
int ButtonOfPlayMode(int mode);

// What SetBarWidth places.
struct WidthPlaces {
    Rect background;
    bool moveTimeBar = false;
    Rect timeBar;
    int shift = 0;
    std::array<Rect, kPlayButtons> play{};
};
WidthPlaces PlacesForWidth(int width);

// Where the time bar sits until a width moves it.
constexpr Rect kTimeBarHome{410, 14, 302, 30};

// The marker column for a second (0-599) of the ten-minute file on a bar
// `width` pixels wide: the ten minutes span the whole bar, so the marker
// meets the minute ticks at any width. -1 stays -1 (no marker).
int MarkerColumn(int second, int width);

}  // namespace kxbar
