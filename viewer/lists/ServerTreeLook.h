// How a server shows in the server tree: its image by login and model, and
// the colours of a server that a session is using.
#pragma once

#include "platform/colorref.h"

#include <optional>

class CInfoServer;
class ISessionStates;

// Images of the server tree's image list (bitmap 134, 19 x 18 each).
enum ServerTreeImage {
    kTreeImageGroup = 0,
    kTreeImageNoLogin = 1,  // no login so far, or a model the tree has no picture for
    kTreeImageDvr = 2,      // DVRs and gateway devices
    kTreeImageVideoServer = 3,
    kTreeImageCamera = 4,
    kTreeImageVirtual = 5,
};
constexpr int kServerTreeImageCount = 6;
constexpr int kServerTreeImageWidth = 19;
constexpr int kServerTreeImageHeight = 18;

// A server that never logged in shows kTreeImageNoLogin whatever its model.
int ServerTreeImageOf(const CInfoServer& server);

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
