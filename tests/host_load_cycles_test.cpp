// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Hosts load and unload plug-ins again and again (per document, per
// rescan). Cycles of dlopen and dlclose of each shared library, each cycle
// designing and filtering, must unload the library every time and leave
// the heap as it was. Natively glibc's count of bytes in use is compared;
// under valgrind (tests/run_valgrind.sh) memcheck's leak check judges,
// since a block a library keeps past dlclose is lost with its mapping;
// under ASan, LeakSanitizer does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>

#include "quenzel_engine.h"
#include "windows/host_support.h"

#if __has_include(<valgrind/valgrind.h>)
#  include <valgrind/valgrind.h>
#else
#  define RUNNING_ON_VALGRIND 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#  define QUENZEL_TEST_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define QUENZEL_TEST_ASAN 1
#  endif
#endif

namespace {

// Fewer under valgrind, where each dlopen reads the library's debug
// information again; a block kept per cycle is reported all the same.
int Cycles() {
    return RUNNING_ON_VALGRIND ? 20 : 1000;
}

// glibc's allocator is the one in use (not valgrind's or ASan's), so its
// count of bytes in use means something.
bool HeapCountIsOurs() {
#if defined(QUENZEL_TEST_ASAN)
    return false;
#else
    return !RUNNING_ON_VALGRIND;
#endif
}

template <class F>
F Find(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}

bool Unloaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return true;
    dlclose(handle);
    return false;
}

// One host session with libquenzel.so: load, install a kernel, filter, unload.
bool HostCycle() {
    void* handle = dlopen(QUENZEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const auto set = Find<void (*)(const FilterParameters*)>(handle, "fnFiltersSetParameters");
    const auto apply = Find<void (*)(float*, uint32_t)>(handle, "fnApplyFilterCallback");
    if (set == nullptr || apply == nullptr) return false;
    host::HostSessionWork(set, apply);
    return dlclose(handle) == 0 && Unloaded(QUENZEL_LIBRARY_PATH);
}

// One session with libquenzel_engine.so: load, make, use and free a filter, unload.
bool EngineCycle() {
    void* handle = dlopen(QUENZEL_ENGINE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const auto create = Find<decltype(&quenzel_filter_new)>(handle, "quenzel_filter_new");
    const auto process = Find<decltype(&quenzel_filter_process)>(handle, "quenzel_filter_process");
    const auto destroy = Find<decltype(&quenzel_filter_free)>(handle, "quenzel_filter_free");
    if (create == nullptr || process == nullptr || destroy == nullptr) return false;
    if (!host::EngineSessionWork(create, process, destroy)) return false;
    return dlclose(handle) == 0 && Unloaded(QUENZEL_ENGINE_LIBRARY_PATH);
}

void CheckCycles(bool (*cycle)()) {
    // A few cycles first: the loader keeps some memory from its first few
    // dlopen calls, whatever the library.
    const int warmUp = HeapCountIsOurs() ? 10 : 1;
    for (int i = 0; i < warmUp; ++i) ASSERT_TRUE(cycle()) << dlerror();
    const std::size_t before = mallinfo2().uordblks;
    int failed = 0;
    for (int i = 0; i < Cycles(); ++i)
        if (!cycle()) ++failed;
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_EQ(failed, 0) << "cycles that failed to load, use or unload the library";
    if (HeapCountIsOurs()) {
        EXPECT_EQ(after, before) << "bytes in use after " << Cycles() << " cycles";
    }
}

TEST(LoadCycles, HostLibraryLeavesTheHeapAsItWas) {
    CheckCycles(HostCycle);
}

TEST(LoadCycles, EngineLibraryLeavesTheHeapAsItWas) {
    CheckCycles(EngineCycle);
}

}  // namespace
