/*
 * Derives the movable rectangles from the window size and fixed margins: 44 pixels on top, 16 at
 * the bottom, 12 on the left and 15 on the right. The list and video areas begin at y 158, below
 * the tool buttons, which do not move. At the minimum size of 1083 x 750 the video area comes to
 * 704 x 576. Nothing is kept between calls except the constant button table.
 */
#include "player/list/PlayerLayout.h"

namespace player {

// Neighbours share edges, so a change to one width has to reach the next piece: 1034 runs from 14
// for w - 25 pixels and ends at w - 11, where 1041 starts.
std::vector<Place> SkinLayout(int w, int h, bool maximised) {
    return {
        {1030, QRect(0, 0, 14, 44)},
        {1041, QRect(w - 11, 0, 11, 44)},
        {1034, QRect(14, 0, w - 25, 44)},
        {1038, QRect(0, h - 16, 12, 16)},
        {1043, QRect(w - 15, h - 16, 15, 16)},
        {1039, QRect(12, h - 16, w - 27, 16)},
        {1037, QRect(0, 44, 12, h - 60)},
        {1042, QRect(w - 15, 44, 15, h - 60)},
        {1040, QRect(352, 44, 12, h - 60)},
        {1046, QRect(12, 44, 1056, 114)},
        {1051, QRect(364, 137, 703, 16)},
        {1048, QRect(1068, 44, w - 1082, 114), maximised && w > 1100},
    };
}

std::vector<Place> TitleButtons(int w) {
    return {
        {1101, QRect(w - 93, 10, 22, 23)},
        {1102, QRect(w - 67, 10, 22, 23)},
        {1103, QRect(w - 38, 10, 22, 23)},
    };
}

const std::vector<ToolButton>& ToolButtons() {
    static const std::vector<ToolButton> buttons = {
        {1004, QRect(317, 57, 22, 18), "Select Folder"},
        {1104, QRect(24, 89, 32, 32), "All list check or not check"},
        {1105, QRect(75, 89, 32, 32), "Selected list check"},
        {1106, QRect(112, 89, 32, 32), "Selected list not check"},
        {1107, QRect(270, 89, 32, 32), nullptr},
        {1108, QRect(307, 89, 32, 32), nullptr},
        {1109, QRect(375, 89, 32, 32), "Play 1X speed"},
        {1110, QRect(412, 89, 32, 32), "Play 2X speed"},
        {1111, QRect(449, 89, 32, 32), "Play 4X speed"},
        {1112, QRect(486, 89, 32, 32), "Play 8X speed"},
        {1113, QRect(544, 89, 32, 32), "Goto Previous Frame"},
        {1114, QRect(581, 89, 32, 32), "Play Backward"},
        {1115, QRect(618, 89, 32, 32), "Pause"},
        {1116, QRect(655, 89, 32, 32), "Play Forward"},
        {1117, QRect(692, 89, 32, 32), "Goto Next Frame"},
        {1031, QRect(766, 89, 32, 32), "1X Zoom"},
        {1033, QRect(803, 89, 32, 32), "2X Zoom"},
        {1032, QRect(840, 89, 32, 32), "Fit"},
        {1035, QRect(933, 89, 32, 32), "Save JPEG"},
        {1036, QRect(970, 89, 32, 32), "Invert"},
        {1155, QRect(1007, 89, 32, 32), "Audio ON/OFF"},
    };
    return buttons;
}

QRect ListRect(int, int h) {
    return QRect(12, 158, 340, h - 16 - 158);
}

QRect VideoRect(int w, int h) {
    return QRect(364, 158, w - 15 - 364, h - 16 - 158);
}

QRect InitialPlayRect(const QRect& video) {
    const QPoint c = video.center();
    return QRect(c.x() - 181 + 1, c.y() - 151 + 1, 354, 242);
}

QRect PlayRect(const QRect& video, int pictureWidth, int pictureHeight, int zoom) {
    if (zoom == 4) {
        return video;
    }
    const int f = zoom == 2 ? 2 : 1;
    // A 352 x 240 picture doubled in a 704 x 576 area gives 706 x 482, offset by -1 across and 47
    // down; a window larger than the area hangs over on both sides.
    const int w = pictureWidth * f + 2;
    const int h = pictureHeight * f + 2;
    return QRect(video.x() + (video.width() - w) / 2, video.y() + (video.height() - h) / 2, w, h);
}

int NextZoom(int zoom) {
    return zoom == 1 ? 2 : zoom == 2 ? 4 : 1;
}

}  // namespace player
