// How a server shows in the viewer's server tree: its image (shared with the
// manager's tree) and the colours of a server that a session is using.
#pragma once

#include "common/tree/ServerTreeImages.h"
#include "platform/colorref.h"

#include <optional>

class CInfoServer;
class ISessionStates;

struct ServerItemColours {
    platform::COLORREF text;
    platform::COLORREF background;
};

inline constexpr platform::COLORREF kTreeLiveText = platform::MakeColorref(64, 64, 255);
inline constexpr platform::COLORREF kTreePlaybackText = platform::MakeColorref(255, 0, 255);
inline constexpr platform::COLORREF kTreeInUseBack = platform::MakeColorref(224, 225, 255);

// The colours of a tree item with `image` and item data `server`, or nothing
// for the default colours: only servers with a login so far (image above 1)
// that are attached to a session are coloured, and never while drawn
// selected with focus. Without states every session counts as idle.
std::optional<ServerItemColours> ServerItemColoursOf(int image, const CInfoServer* server,
                                                     bool selectedWithFocus,
                                                     const ISessionStates* states);
