// The pictures of a server tree: the strip of images every program's tree
// shows, and which image a server gets by its login and model.
#pragma once

class CInfoServer;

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
