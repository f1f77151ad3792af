#pragma once

// ZUNBEL_TSAN is 1 in thread-sanitizer builds, whose runtime owns the allocation and mutex
// functions that some test guards would otherwise replace.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZUNBEL_TSAN 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define ZUNBEL_TSAN 1
#endif
#ifndef ZUNBEL_TSAN
 #define ZUNBEL_TSAN 0
#endif
