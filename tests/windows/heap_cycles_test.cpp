// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Hosts load and unload plug-in DLLs again and again (per document, per
// rescan). 1000 LoadLibrary/FreeLibrary cycles of each DLL, each cycle
// designing and filtering, must leave the C runtime's heap exactly as it
// was: same bytes in use, same number of blocks.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest_host.h"
#include "host_support.h"
#include "quenzel_engine.h"

namespace {

constexpr int Cycles = 1000;

// Seen from outside, so the compiler keeps the probe's allocation.
void* volatile probeBlock = nullptr;

struct HeapUse {
    std::size_t bytes = 0;
    std::size_t blocks = 0;
    bool walked = false;
};

// The blocks in use on msvcrt's heap, the heap both DLLs allocate from.
HeapUse HeapInUse() {
    HeapUse use;
    _HEAPINFO entry{};
    entry._pentry = nullptr;
    int status;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag != _USEDENTRY) continue;
        use.bytes += entry._size;
        ++use.blocks;
    }
    use.walked = status == _HEAPEND;
    return use;
}

// One host session with Quenzel.dll: load, install a kernel, filter a block, unload.
bool HostCycle(const char* path) {
    const HMODULE m = LoadLibraryA(path);
    if (m == nullptr) return false;
    const auto set = reinterpret_cast<void (*)(const FilterParameters*)>(
        reinterpret_cast<void*>(GetProcAddress(m, "fnFiltersSetParameters")));
    const auto apply = reinterpret_cast<void (*)(float*, std::uint32_t)>(
        reinterpret_cast<void*>(GetProcAddress(m, "fnApplyFilterCallback")));
    if (set == nullptr || apply == nullptr) return false;
    host::HostSessionWork(set, apply);
    return FreeLibrary(m) != 0 && GetModuleHandleA("Quenzel.dll") == nullptr;
}

// One session with quenzel_engine.dll: load, make, use and free a filter, unload.
bool EngineCycle(const char* path) {
    const HMODULE m = LoadLibraryA(path);
    if (m == nullptr) return false;
    const auto create = reinterpret_cast<QuenzelFilter* (*)(const FilterParameters*, const char**)>(
        reinterpret_cast<void*>(GetProcAddress(m, "quenzel_filter_new")));
    const auto process = reinterpret_cast<void (*)(QuenzelFilter*, const float*, float*, size_t)>(
        reinterpret_cast<void*>(GetProcAddress(m, "quenzel_filter_process")));
    const auto destroy = reinterpret_cast<void (*)(QuenzelFilter*)>(
        reinterpret_cast<void*>(GetProcAddress(m, "quenzel_filter_free")));
    if (create == nullptr || process == nullptr || destroy == nullptr) return false;
    if (!host::EngineSessionWork(create, process, destroy)) return false;
    return FreeLibrary(m) != 0 && GetModuleHandleA("quenzel_engine.dll") == nullptr;
}

// One cycle first: whatever the C runtime sets up on first use stays.
void ExpectNoHeapGrowth(const char* name, bool (*cycle)(const char*)) {
    const std::string path = host::ModulePath(name);
    ASSERT_TRUE(cycle(path.c_str())) << "the first cycle failed";
    const HeapUse before = HeapInUse();
    int failed = 0;
    for (int i = 0; i < Cycles; ++i)
        if (!cycle(path.c_str())) ++failed;
    const HeapUse after = HeapInUse();
    EXPECT_EQ(failed, 0) << "cycles that failed to load, use or unload the DLL";
    EXPECT_TRUE(before.walked && after.walked);
    std::printf("%s: heap in use %zu bytes in %zu blocks before, %zu bytes in %zu blocks after\n",
                name, before.bytes, before.blocks, after.bytes, after.blocks);
    EXPECT_TRUE(after.bytes == before.bytes && after.blocks == before.blocks) << host::Format(
        "%lld bytes in %lld blocks more after %d cycles",
        static_cast<long long>(after.bytes) - static_cast<long long>(before.bytes),
        static_cast<long long>(after.blocks) - static_cast<long long>(before.blocks), Cycles);
}

}  // namespace

// The walk must see what a DLL leaves behind: a block of our own, freed or
// not, changes the count.
TEST(HeapWalk, SeesABlockOfTheSizeAllocated) {
    const HeapUse empty = HeapInUse();
    probeBlock = std::malloc(74752);
    const HeapUse one = HeapInUse();
    std::free(probeBlock);
    const HeapUse freed = HeapInUse();
    EXPECT_TRUE(empty.walked);
    EXPECT_TRUE(one.blocks == empty.blocks + 1 && one.bytes >= empty.bytes + 74752)
        << host::Format("%zu blocks, %zu bytes; then %zu blocks, %zu bytes", empty.blocks,
                        empty.bytes, one.blocks, one.bytes);
    EXPECT_TRUE(freed.blocks == empty.blocks && freed.bytes == empty.bytes);
}

TEST(LoadUnloadCycles, HostLibraryLeavesTheHeapAsItWas) {
    ExpectNoHeapGrowth("Quenzel.dll", HostCycle);
}

TEST(LoadUnloadCycles, EngineLeavesTheHeapAsItWas) {
    ExpectNoHeapGrowth("quenzel_engine.dll", EngineCycle);
}
