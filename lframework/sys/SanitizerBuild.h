#pragma once
// LF_SANITIZER_ALLOCATOR is set in builds under a sanitizer that replaces
// the C library's allocator (address, thread, memory): its rules are its
// own, and it must see every block the process allocates and frees.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LF_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LF_SANITIZER_ALLOCATOR 1
#endif
#endif
