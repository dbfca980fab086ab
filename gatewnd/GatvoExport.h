// Export marker of the Gatvo library: its classes are exported whole.
#pragma once

#if defined(GATVO_STATIC)
#define GATVO_API
#elif defined(GATVO_BUILD)
#define GATVO_API __attribute__((visibility("default")))
#else
#define GATVO_API
#endif
