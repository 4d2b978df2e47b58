#pragma once

// Counts the heap allocations each thread makes, by replacing the global operator new.
// Include in exactly one source file of a test or benchmark binary.

#include <cstdlib>
#include <new>

inline thread_local long threadAllocations = 0;

// Allocations made by this thread since construction.
class AllocationCounter {
public:
    AllocationCounter() : m_start(threadAllocations) {}
    long count() const { return threadAllocations - m_start; }

private:
    long m_start;
};

void *operator new(std::size_t size)
{
    ++threadAllocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
