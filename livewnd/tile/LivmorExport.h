// Export marker of the Livmor library: its classes are exported whole.
#pragma once

#if defined(LIVMOR_STATIC)
#define LIVMOR_API
#elif defined(LIVMOR_BUILD)
#define LIVMOR_API __attribute__((visibility("default")))
#else
#define LIVMOR_API
#endif
