// The process's posix_memalign, free, realloc and malloc_usable_size, in
// front of the C library's: aligned blocks of a huge page or more (the GL
// driver's texture storage) are made by LSys::large_blocks, on huge pages;
// everything else goes to the C library as before. The driver clears each
// texture's storage as it makes it, on the main thread, and in fresh small
// pages that cost a fault each.
//
// Defined in the program itself, these come before the C library's for
// every library loaded, the driver included (the link exports them). Not
// in builds under a sanitizer, whose allocator must see every block.
#include "sys/LargeBlocks.h"
#include "sys/SanitizerBuild.h"

#ifndef LF_SANITIZER_ALLOCATOR

#include <dlfcn.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace large_blocks = LSys::large_blocks;

extern "C" {
// The C library's own functions, under the names it exports them by.
void* __libc_memalign(size_t alignment, size_t bytes);
void* __libc_malloc(size_t bytes);
void* __libc_realloc(void* p, size_t bytes);
void __libc_free(void* p);

int posix_memalign(void** out, size_t alignment, size_t bytes) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    if (bytes >= large_blocks::kHugePageBytes && alignment <= large_blocks::kHugePageBytes) {
        if (void* p = large_blocks::allocate(bytes)) {
            *out = p;
            return 0;
        }
    }
    void* p = __libc_memalign(alignment, bytes);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p) {
    if (p && large_blocks::release(p)) return;
    __libc_free(p);
}

// As the C library's (glibc): a size of 0 frees the block and gives null.
void* realloc(void* p, size_t bytes) {
    if (const size_t had = p ? large_blocks::sizeOf(p) : 0) {
        if (bytes == 0) {
            large_blocks::release(p);
            return nullptr;
        }
        void* moved = __libc_malloc(bytes);
        if (!moved) return nullptr;
        std::memcpy(moved, p, had < bytes ? had : bytes);
        large_blocks::release(p);
        return moved;
    }
    return __libc_realloc(p, bytes);
}

size_t malloc_usable_size(void* p) {
    if (const size_t bytes = p ? large_blocks::sizeOf(p) : 0) return bytes;
    using Usable = size_t (*)(void*);
    static const Usable library = reinterpret_cast<Usable>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return library ? library(p) : 0;
}
}  // extern "C"

namespace {
const bool installed = (large_blocks::noteInstalled(), true);
}  // namespace

#endif  // LF_SANITIZER_ALLOCATOR
