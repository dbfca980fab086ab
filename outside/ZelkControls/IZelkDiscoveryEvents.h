// The events of the discovery control, delivered on its owner's thread.
#pragma once

#include "outside/ZelkControls/IDiscoveryResult.h"

class IZelkDiscoveryEvents {
public:
    virtual ~IZelkDiscoveryEvents() = default;
    // Event 4: one gateway device; the result is valid only during the call.
    virtual void OnDiscoveryResult(IDiscoveryResult* result) = 0;
    // Event 3: the search ended without a result: 1 nobody answered, 2 only
    // devices of another kind answered.
    virtual void OnDiscoveryFailed(short code) = 0;
};
