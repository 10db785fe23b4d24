#pragma once

// libKLTools builds with hidden visibility; the classes marked here form its interface.
#if defined(KLTOOLS_LIBRARY)
#define KLTOOLS_EXPORT __attribute__((visibility("default")))
#else
#define KLTOOLS_EXPORT
#endif
