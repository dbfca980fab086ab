/*
 * Answers numbered reads of one frame's facts for a host that knows only the interface. A null
 * pointer or a place out of range is refused and leaves the caller's value alone; a place in range
 * without a meaning here still succeeds, with 0.
 */
#include "outside/ZelkControls/CFrameInfo.h"

namespace {

// Places beyond the three a host needs: the frame's channel, sequence and
// the picture's size; the rest read as 0.
constexpr int kPlaceChannel = 20;
constexpr int kPlaceSequence = 21;
constexpr int kPlaceWidth = 22;
constexpr int kPlaceHeight = 23;

}  // namespace

bool CFrameInfo::ReadPlace(int place, std::int32_t* value) const {
    if (value == nullptr || place < kFirstPlace || place > kLastPlace) {
        return false;
    }
    switch (place) {
        case kPlaceLength:
            *value = static_cast<std::int32_t>(m_nLength);
            break;
        // Reread as signed 16 bits, then widened: a stored 0xFFFF comes out as -1, not 65535.
        case kPlaceValue:
            *value = static_cast<std::int16_t>(m_nValue);
            break;
        case kPlaceDrawFlag:
            *value = m_byDraw;
            break;
        case kPlaceChannel:
            *value = m_nChannel;
            break;
        case kPlaceSequence:
            *value = static_cast<std::int32_t>(m_nSequence);
            break;
        case kPlaceWidth:
            *value = 360;
            break;
        case kPlaceHeight:
            *value = 243;
            break;
        default:
            *value = 0;
            break;
    }
    return true;
}
