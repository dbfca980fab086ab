// The manager's small pictures: the seven 19 x 18 images of bitmap 130
// (group, server without a known right, DVR or gateway, video server,
// camera, virtual server, channel), black being transparent.
#pragma once

#include <QIcon>
#include <QImage>

class CInfoServer;

enum ManagerTreeImage {
    kManagerImageGroup = 0,
    kManagerImageChannel = 6,
};
constexpr int kManagerTreeImages = 7;

// The image of a server in the trees and the group page.
int ManagerServerImage(const CInfoServer& server);
QIcon ManagerTreeIcon(int image);
// A numbered picture of the manager's resources (":/manager/<id>.png").
QImage ManagerBitmap(unsigned id);
