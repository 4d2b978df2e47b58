#pragma once

// Counts the heap allocations each thread makes: every call of the C library's allocation
// functions (Qt's strings, lists and byte arrays allocate through malloc and realloc) and of
// every global operator new. Include in exactly one source file of a test or benchmark
// binary: the definitions below replace the C library's for the whole process, Qt's
// libraries included, and forward to glibc's own.
// Under AddressSanitizer, whose allocator replaces these functions itself, its allocation
// hook counts instead.

#include <cstddef>
#include <cstdlib>
#include <new>

constinit inline thread_local long threadAllocations = 0;

// Allocations made by this thread since construction.
class AllocationCounter {
public:
    AllocationCounter() : m_start(threadAllocations) {}
    long count() const { return threadAllocations - m_start; }

private:
    long m_start;
};

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime's hook interface (GCC ships the runtime, not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void *));

namespace {
void countAllocation(const volatile void *, std::size_t)
{
    ++threadAllocations;
}
void ignoreFree(const volatile void *) {}
const int allocationHookInstalled =
    __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
} // namespace

#else

// glibc's own allocator, under the names it exports for those who replace malloc.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void *__libc_valloc(std::size_t size);
void *__libc_pvalloc(std::size_t size);
void __libc_free(void *p);

void *malloc(std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_calloc(count, size);
}
// A realloc may move the block: counted, as a growing container's reallocation is.
void *realloc(void *p, std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_realloc(p, size);
}
void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, std::size_t alignment, std::size_t size) noexcept
{
    ++threadAllocations;
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
void *valloc(std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_valloc(size);
}
void *pvalloc(std::size_t size) noexcept
{
    ++threadAllocations;
    return __libc_pvalloc(size);
}
void free(void *p) noexcept
{
    __libc_free(p);
}
}

// Every form of operator new, through the counted functions above (each allocation
// counts once).
void *operator new(std::size_t size)
{
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return ::operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *p = memalign(std::size_t(alignment), size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return memalign(std::size_t(alignment), size ? size : 1);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return memalign(std::size_t(alignment), size ? size : 1);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(p);
}

#endif
