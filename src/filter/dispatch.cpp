#include "filter/convolve.h"

namespace quenzel {

ConvolveKernel SelectedConvolveKernel() {
    return ConvolveReference;
}

}  // namespace quenzel
