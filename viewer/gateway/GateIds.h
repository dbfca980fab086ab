// The ids of the main window's 80 monitor controls: entry (tab, channel)
// has id 2501 + 20 x tab + channel, so each tab's 16 ids start 20 apart and
// the four ids after each tab's last are never used.
#pragma once

namespace gateid {

constexpr int kTabs = 5;
constexpr int kChannels = 16;
constexpr int kFirstId = 2501;
constexpr int kTabStride = 20;
constexpr int kEntries = kTabs * kChannels;

constexpr int ControlId(int tab, int channel) {
    return kFirstId + kTabStride * tab + channel;
}

// The entry of an id; false for an id of no entry (outside 2501-2596 or in
// a gap between tabs).
constexpr bool FromControlId(int id, int* tab, int* channel) {
    const int offset = id - kFirstId;
    if (offset < 0 || offset / kTabStride >= kTabs || offset % kTabStride >= kChannels) {
        return false;
    }
    *tab = offset / kTabStride;
    *channel = offset % kTabStride;
    return true;
}

// The entry's place in the main window's arrays: tab x 16 + channel.
constexpr int EntryIndex(int tab, int channel) {
    return tab * kChannels + channel;
}

}  // namespace gateid
