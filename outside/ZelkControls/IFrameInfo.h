// What the monitor control tells about one frame, read by the property's
// place in the interface's table, as a host of the control reaches it.
#pragma once

#include <cstdint>

class IFrameInfo {
public:
    // Places a host reads.
    static constexpr int kPlaceDrawFlag = 12;
    static constexpr int kPlaceLength = 19;
    static constexpr int kPlaceValue = 28;
    // The table spans these places; any other read fails.
    static constexpr int kFirstPlace = 7;
    static constexpr int kLastPlace = 28;

    virtual ~IFrameInfo() = default;
    // False when the place holds no property.
    virtual bool ReadPlace(int place, std::int32_t* value) const = 0;
};
