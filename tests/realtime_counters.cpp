// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Allocations: the malloc family forwards to glibc's own entry points, and
// the standard library's operator new and new[] allocate through malloc, so
// everything reaches the counter. Under ASan or TSan, which own malloc and
// operator new, their allocator hooks count instead.
// Locks: pthread mutex, rwlock, spin and condition-variable waits, once,
// semaphores and the guard of function-local statics (std::mutex and
// call_once end in these too), each forwarding to the next definition of
// its symbol.
#include "realtime_counters.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#if __has_include(<valgrind/valgrind.h>)
#  include <valgrind/valgrind.h>
#else
#  define RUNNING_ON_VALGRIND 0
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define QUENZEL_TEST_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define QUENZEL_TEST_SANITIZER 1
#  endif
#endif

// In the program's dynamic symbol table (the library links it with
// --export-dynamic), where modules loaded later bind to them.
#define QUENZEL_EXPORTED __attribute__((visibility("default")))

namespace {

// Only the thread that armed the counters counts: the audio thread. A
// host's worker thread may allocate, and so may a sanitizer's runtime on a
// thread of its own.
thread_local bool armed = false;
std::atomic<long> allocations{0};
std::atomic<long> locks{0};

void CountAllocation() {
    if (armed) allocations.fetch_add(1, std::memory_order_relaxed);
}

void CountLock() {
    if (armed) locks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// ---- allocations ------------------------------------------------------------

#if defined(QUENZEL_TEST_SANITIZER)

// From the sanitizer runtime (GCC does not ship the header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t) {
    CountAllocation();
}
void OnFree(const volatile void*) {}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace

#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

QUENZEL_EXPORTED void* malloc(std::size_t n) {
    CountAllocation();
    return __libc_malloc(n);
}
QUENZEL_EXPORTED void* calloc(std::size_t count, std::size_t n) {
    CountAllocation();
    return __libc_calloc(count, n);
}
QUENZEL_EXPORTED void* realloc(void* p, std::size_t n) {
    CountAllocation();
    return __libc_realloc(p, n);
}
QUENZEL_EXPORTED void* memalign(std::size_t alignment, std::size_t n) {
    CountAllocation();
    return __libc_memalign(alignment, n);
}
QUENZEL_EXPORTED void* aligned_alloc(std::size_t alignment, std::size_t n) {
    CountAllocation();
    return __libc_memalign(alignment, n);
}
QUENZEL_EXPORTED int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    CountAllocation();
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
QUENZEL_EXPORTED void free(void* p) {
    __libc_free(p);
}
}  // extern "C"

#endif

// ---- locks ------------------------------------------------------------------

// The pointer to the next definition is a plain atomic, not a function-local
// static, whose guard would call __cxa_guard_acquire, counted here as well.
#define QUENZEL_COUNTED_LOCK(ret, name, params, args)       \
  extern "C" QUENZEL_EXPORTED ret name params {             \
    CountLock();                                            \
    using Fn = ret(*) params;                               \
    static std::atomic<Fn> next{nullptr};                   \
    Fn real = next.load(std::memory_order_relaxed);         \
    if (real == nullptr) {                                  \
      real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, #name)); \
      next.store(real, std::memory_order_relaxed);          \
    }                                                       \
    return real args;                                       \
  }

QUENZEL_COUNTED_LOCK(int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
QUENZEL_COUNTED_LOCK(int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
QUENZEL_COUNTED_LOCK(int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t),
                     (m, t))
QUENZEL_COUNTED_LOCK(int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
QUENZEL_COUNTED_LOCK(int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
QUENZEL_COUNTED_LOCK(int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
QUENZEL_COUNTED_LOCK(int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
QUENZEL_COUNTED_LOCK(int, pthread_once, (pthread_once_t * o, void (*routine)()), (o, routine))
QUENZEL_COUNTED_LOCK(int, sem_wait, (sem_t * s), (s))
QUENZEL_COUNTED_LOCK(int, __cxa_guard_acquire, (int64_t * g), (g))

namespace quenzel::testing {

void ArmRealtimeCounters() {
    allocations = 0;
    locks = 0;
    armed = true;
}

RealtimeCounts DisarmRealtimeCounters() {
    armed = false;
    return {allocations.load(), locks.load()};
}

bool RealtimeCountersSeeAllocations() {
    return !RUNNING_ON_VALGRIND;
}

}  // namespace quenzel::testing
