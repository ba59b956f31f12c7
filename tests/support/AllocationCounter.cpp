/*
 * Counts heap allocations made by a thread while a WatchAllocations object is alive on it. Under
 * AddressSanitizer it installs the sanitizer's malloc hooks; otherwise it replaces the global
 * operator new and delete, and on glibc also malloc, calloc, realloc and free. Each replacement
 * forwards to glibc's own __libc_* entry points, so it reaches the real allocator without calling
 * itself. A thread-local flag decides whether an allocation counts, and one shared atomic holds
 * the total.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUMETTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMETTO_ADDRESS_SANITIZER 1
#endif
#endif

namespace
{
// Shared by all threads; relaxed increments suffice because only the final total is read.
std::atomic<long> allocations{0};
// Thread-local, so allocations on other threads never count. It is a plain bool, so when a nested
// scope ends, counting also stops for the outer scope.
thread_local bool watchingThisThread = false;

void noteAllocation()
{
    if (watchingThisThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace AllocationCounter
{
long allocationsSoFar()
{
    return allocations.load();
}
WatchAllocations::WatchAllocations()
{
    watchingThisThread = true;
}
WatchAllocations::~WatchAllocations()
{
    watchingThisThread = false;
}
} // namespace AllocationCounter

#if LUMETTO_ADDRESS_SANITIZER
// AddressSanitizer owns malloc and operator new; it reports every allocation, of either kind, to
// hooks instead. Declared here because GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace
{
void onAllocation(const volatile void*, std::size_t)
{
    noteAllocation();
}

void onFree(const volatile void*) {}

// The call runs during this file's static initialisation; the stored result exists only to make
// that call happen.
[[maybe_unused]] const bool hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree) != 0;
} // namespace
#else
#if defined(__GLIBC__)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);
#endif

namespace
{
void* rawAllocate(std::size_t size)
{
#if defined(__GLIBC__)
    return __libc_malloc(size);
#else
    return std::malloc(size);
#endif
}

void rawFree(void* p)
{
#if defined(__GLIBC__)
    __libc_free(p);
#else
    std::free(p);
#endif
}

// A size of zero becomes one, because operator new must return a distinct non-null pointer.
// Failure throws bad_alloc, as the throwing forms require.
void* allocate(std::size_t size)
{
    noteAllocation();
    if (void* p = rawAllocate(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return rawAllocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return rawAllocate(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept
{
    rawFree(p);
}
void operator delete[](void* p) noexcept
{
    rawFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    rawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    rawFree(p);
}

#if defined(__GLIBC__)
// rawAllocate calls __libc_malloc directly, so one operator new is counted once and never again
// through this malloc.
extern "C" void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    __libc_free(p);
}
#endif
#endif
