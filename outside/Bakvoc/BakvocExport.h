// Export marker of the Bakvoc library: CKVXBackWnd is exported whole, so the
// backup program reaches its calls and public members by name.
#pragma once

#if defined(BAKVOC_BUILD)
#define BAKVOC_API __attribute__((visibility("default")))
#else
#define BAKVOC_API
#endif
