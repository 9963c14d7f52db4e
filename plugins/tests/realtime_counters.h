// Counts the allocations and lock calls the arming thread makes while armed.
// The counting definitions replace the malloc family and the pthread lock
// calls for the whole process, so a plugin loaded into it is counted too.
#pragma once

namespace quenzel::plugin::testing {

struct RealtimeCounts {
    long allocations;
    long locks;
};

void ArmRealtimeCounters();               // zeroes the counts; counts on this thread
RealtimeCounts DisarmRealtimeCounters();  // stops and returns the counts

}  // namespace quenzel::plugin::testing
