// Outside Windows the loader has no DllMain; a load-time constructor runs the
// same initialisation once, before the host can call any export.
#include "state/filter_state.h"

namespace {

__attribute__((constructor)) void InitialiseAtLoad() {
    quenzel::InitialiseFilterState();
}

}  // namespace
