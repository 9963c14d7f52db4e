// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Counts the allocations and lock calls the arming thread makes while armed,
// for the real-time tests (tests/realtime_test, plugins/tests/live_change_test).
// Linked into a test program, its definitions replace the malloc family and
// the pthread lock calls for the whole process and are exported, so that the
// library's objects and a plugin module loaded later are counted alike.
#pragma once

namespace quenzel::testing {

struct RealtimeCounts {
    long allocations;
    long locks;
};

void ArmRealtimeCounters();               // zeroes the counts; counts on this thread
RealtimeCounts DisarmRealtimeCounters();  // stops and returns the counts

// Whether allocations reach the counter: not under valgrind, which replaces
// malloc even in the program (its lock calls are counted all the same).
bool RealtimeCountersSeeAllocations();

}  // namespace quenzel::testing
