// Export marker of the ZelkControls library: its classes are exported whole.
#pragma once

#if defined(ZELK_STATIC)
#define ZELK_API
#elif defined(ZELK_BUILD)
#define ZELK_API __attribute__((visibility("default")))
#else
#define ZELK_API
#endif
