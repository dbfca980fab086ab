// Export marker of the Utrix library: every control class is exported whole.
#pragma once

#if defined(UTRIX_STATIC)
#define UTRIX_API
#elif defined(UTRIX_BUILD)
#define UTRIX_API __attribute__((visibility("default")))
#else
#define UTRIX_API
#endif
