// Export marker of the Servoc library: CInfoServer is exported whole, so the
// programs reach every member and call by name.
#pragma once

#if defined(SERVOC_STATIC)
#define SERVOC_API
#elif defined(SERVOC_BUILD)
#define SERVOC_API __attribute__((visibility("default")))
#else
#define SERVOC_API
#endif
