#pragma once

// ONDRIX_TSAN: this build runs under ThreadSanitizer (clang or gcc).
#if defined(__SANITIZE_THREAD__)
#define ONDRIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ONDRIX_TSAN 1
#endif
#endif
