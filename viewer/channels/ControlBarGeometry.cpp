/*
 * Turns constant bitmap tables and pixel formulas into the bar's button list, and answers lookups
 * between ids, speeds, play modes and looks. The list is built once, on the first call of Buttons,
 * and Button searches that same list. It holds each button's starting look; the Look functions
 * give the bitmaps for a later state, from the same tables. Places that depend on the bar's width
 * are left empty in the list and come from PlacesForWidth. Unknown ids and modes yield null, 0 or
 * an empty Look.
 */
#include "viewer/channels/ControlBarGeometry.h"

#include <algorithm>

namespace kxbar {

namespace {

// Caption bitmaps of channels 1-16: lit, greyed.
constexpr unsigned kCaptions[kChannels][2] = {
    {392, 388}, {393, 398}, {413, 403}, {412, 417}, {409, 418}, {407, 419}, {406, 416}, {401, 397},
    {389, 402}, {415, 395}, {396, 391}, {408, 400}, {390, 399}, {411, 404}, {414, 405}, {410, 394}};

// Speed buttons: normal, pressed.
constexpr unsigned kSpeeds[4][2] = {{420, 425}, {421, 426}, {422, 427}, {423, 428}};

struct PlaySpec {
    unsigned normal, pressed, disabled;
    bool rollOver;
    int tooltip;
};
// Stop, step back, play back, play forward, step forward, pause.
constexpr PlaySpec kPlay[kPlayButtons] = {{297, 298, 490, true, 117},  {303, 304, 495, false, 118},
                                          {293, 294, 494, true, 119},  {301, 302, 493, true, 120},
                                          {299, 300, 491, false, 121}, {295, 296, 492, true, 122}};

// Relays: normal and pressed, roll-over.
constexpr unsigned kRelayBitmaps[kRelays][2] = {{432, 433}, {434, 435}, {436, 437}, {438, 439}};

// The order of the loops is the order callers see in Buttons. The columns follow from a start and
// a step: channel 16 sits at 76 + 27 * 15 = 481, and its caption at 484.
std::vector<ButtonSpec> MakeButtons() {
    std::vector<ButtonSpec> b;
    b.reserve(46);
    for (int n = 1; n <= kChannels; ++n) {
        b.push_back({kFirstChannel + n - 1, {76 + 27 * (n - 1), 12, 20, 20}, kChannelIdle, 0});
    }
    for (int n = 1; n <= kChannels; ++n) {
        b.push_back({kFirstCaption + n - 1, {79 + 27 * (n - 1), 37, 13, 11}, CaptionLook(n), 0});
    }
    for (int r = 0; r < kRelays; ++r) {
        const unsigned bmp = kRelayBitmaps[r][0];
        // A relay has no pressed or disabled bitmap of its own: pressing keeps the normal one, and
        // the second table entry serves as the roll-over.
        b.push_back(
            {kFirstRelay + r, {602 + 42 * r, 11, 35, 35}, {bmp, bmp, 0, kRelayBitmaps[r][1]}, 0});
    }
    for (int k = 0; k < 4; ++k) {
        b.push_back({kFirstSpeed + k,
                     {14 + 32 * k, 15, 28, 28},
                     SpeedLook(kFirstSpeed + k, false),
                     113 + k});
    }
    for (int k = 0; k < kPlayButtons; ++k) {
        // The empty place marks a button that PlacesForWidth has to position.
        b.push_back({kFirstPlay + k, {}, PlayLook(kFirstPlay + k, false), kPlay[k].tooltip});
    }
    return b;
}

}  // namespace

const std::vector<ButtonSpec>& Buttons() {
    // Built once and never changed afterwards, so the pointers that Button returns stay valid.
    static const std::vector<ButtonSpec> buttons = MakeButtons();
    return buttons;
}

// Finds only the 46 listed buttons; other control ids, such as kTimeBar, give null.
const ButtonSpec* Button(int id) {
    for (const ButtonSpec& b : Buttons()) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

Look CaptionLook(int channel) {
    if (channel < 1 || channel > kChannels) {
        return {};
    }
    const unsigned lit = kCaptions[channel - 1][0];
    return {lit, lit, kCaptions[channel - 1][1], 0};
}

Look SpeedLook(int id, bool lit) {
    const int k = id - kFirstSpeed;
    if (k < 0 || k >= 4) {
        return {};
    }
    const unsigned pressed = kSpeeds[k][1];
    // Lighting a button only swaps its normal bitmap for the pressed one, so a lit button looks
    // the same when pressed or pointed at.
    return {lit ? pressed : kSpeeds[k][0], pressed, 0, pressed};
}

Look PlayLook(int id, bool lit) {
    const int k = id - kFirstPlay;
    if (k < 0 || k >= kPlayButtons) {
        return {};
    }
    const PlaySpec& s = kPlay[k];
    // The two step buttons have rollOver false and so get 0, no roll-over bitmap.
    return {lit ? s.pressed : s.normal, s.pressed, s.disabled, s.rollOver ? s.pressed : 0};
}

int SpeedOfButton(int id) {
    switch (id) {
        case kFirstSpeed:
            return 1;
        case kFirstSpeed + 1:
            return 2;
        case kFirstSpeed + 2:
            return 4;
        case kFirstSpeed + 3:
            return 8;
        default:
            return 0;
    }
}

// The inverse of SpeedOfButton: 4 gives 1703, while 3 gives 0, which is no button's id.
int ButtonOfSpeed(int speed) {
    switch (speed) {
        case 1:
            return kFirstSpeed;
        case 2:
            return kFirstSpeed + 1;
        case 4:
            return kFirstSpeed + 2;
        case 8:
            return kFirstSpeed + 3;
        default:
            return 0;
    }
}

// A mode is its button's id less 1705, so 3 lights 1708. Modes 2 and 5 would fall on the step
// buttons and light nothing.
int ButtonOfPlayMode(int mode) {
    switch (mode) {
        case 1:
            return kStop;
        case 3:
            return kPlayBack;
        case 4:
            return kPlayForward;
        case 6:
            return kPause;
        default:
            return 0;
    }
}

// The time bar keeps a 9-pixel margin on the right: at width 1024 it starts at 413 and ends at
// 1015, and the shift of -16 puts the first playback button at 168. Widths in no branch (up to
// 700, 800 to 900, and 1000) leave moveTimeBar false and the shift 0, so the caller must check the
// flag before using timeBar.
WidthPlaces PlacesForWidth(int w) {
    WidthPlaces p;
    p.background = {0, 0, w, kHeight};
    if (w > 700 && w < 800) {
        p.moveTimeBar = true;
        p.timeBar = {w - 311, 14, 302, 30};
        p.shift = 6;
    } else if (w > 900 && w < 1000) {
        p.moveTimeBar = true;
        p.timeBar = {w - 461, 14, 452, 30};
        p.shift = -6;
    } else if (w > 1000 && w < 1100) {
        p.moveTimeBar = true;
        p.timeBar = {w - 611, 14, 602, 30};
        p.shift = -16;
    } else if (w >= 1100) {
        p.moveTimeBar = true;
        p.timeBar = {w - 611, 14, 602, 30};
        p.shift = 24;
    }
    for (int k = 0; k < kPlayButtons; ++k) {
        p.play[static_cast<std::size_t>(k)] = {p.shift + 184 + 36 * k, 13, 34, 33};
    }
    return p;
}

int MarkerColumn(int second, int width) {
    if (second < 0 || width <= 0) {
        return -1;
    }
    // Seconds past the end stay on the last one. Multiplying before dividing keeps the precision:
    // on a bar 302 wide, second 300 gives column 151 and 599 gives 301, the last.
    const int s = std::min(second, 599);
    return std::min(s * width / 600, width - 1);
}

}  // namespace kxbar
