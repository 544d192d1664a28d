// The heap requests of this test program, watched: malloc and its kin pass
// through here to the C library's own allocator, noting the largest request.
#include "alloc_watch.h"
#include <cstddef>
#include <cstdint>

#ifndef __SANITIZE_ADDRESS__

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
size_t largest = 0;

void note(size_t size)
{
    if (size > largest)
        largest = size;
}
}  // namespace

void alloc_watch_reset() { largest = 0; }
size_t alloc_watch_largest() { return largest; }

extern "C" {
void *malloc(size_t size)
{
    note(size);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    note(size && count > SIZE_MAX / size ? SIZE_MAX : count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    note(size);
    return __libc_realloc(block, size);
}

void *memalign(size_t alignment, size_t size)
{
    note(size);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    note(size);
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return 12;  // ENOMEM
    *result = block;
    return 0;
}
}

#else

// The sanitizer owns the heap there; the test that reads this is skipped.
void alloc_watch_reset() {}
size_t alloc_watch_largest() { return 0; }

#endif
