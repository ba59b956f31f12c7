#pragma once

// Counts heap allocations made by the current thread inside a WatchAllocations scope.
// Linking AllocationCounter.cpp replaces the program's operator new and, on glibc, malloc,
// calloc and realloc, so containers that allocate through the C library are caught too; under
// AddressSanitizer, which owns those, it counts through the sanitizer's allocation hooks.
// Other threads (JUCE's timer thread, for one) are not counted.
namespace AllocationCounter
{
long allocationsSoFar();

class WatchAllocations
{
public:
    WatchAllocations();
    ~WatchAllocations();
    WatchAllocations(const WatchAllocations&) = delete;
    WatchAllocations& operator=(const WatchAllocations&) = delete;
};
} // namespace AllocationCounter
