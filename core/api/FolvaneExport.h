#pragma once

// Every exported engine function has C linkage and default visibility; everything else in
// libfolvane_sdk stays hidden (see folvane_sdk.map).
#ifdef __cplusplus
#define FOLVANE_EXTERN_C extern "C"
#else
#define FOLVANE_EXTERN_C
#endif

#define FOLVANE_EXPORT FOLVANE_EXTERN_C __attribute__((visibility("default")))
