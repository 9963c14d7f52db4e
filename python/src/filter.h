// quenzel.Filter: one engine filter owned by a Python object.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "quenzel_engine.h"

namespace quenzel::python {

// A parameter set or tap array the library refused, with the library's text;
// raised in Python as quenzel.RejectedError.
class RejectedSet : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Filter {
public:
    // Designed by the engine from the record, as fnFiltersSetParameters would.
    explicit Filter(const FilterParameters& parameters);
    // The caller's taps (1-D, real) over `channels` interleaved channels.
    Filter(pybind11::handle taps, pybind11::handle channels);

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Filters x (1-D mono or (frames, channels)) into out, or a new array.
    pybind11::array_t<float> Process(pybind11::object x, pybind11::object out);
    void Reset();

    // A read-only view of the taps, kept alive by `owner` (this filter's
    // Python object).
    pybind11::array_t<float> TapsView(pybind11::handle owner) const;
    // A copy of the taps that outlives the filter.
    pybind11::array_t<float> TapsCopy() const;

    int32_t Channels() const noexcept { return quenzel_filter_channels(filter_.get()); }
    int32_t Latency() const noexcept { return quenzel_filter_latency(filter_.get()); }
    int32_t TapCount() const noexcept { return quenzel_filter_tap_count(filter_.get()); }

private:
    struct Free {
        void operator()(QuenzelFilter* f) const noexcept { quenzel_filter_free(f); }
    };

    // One engine filter must not be used by two threads at once; with the
    // GIL released that would be possible, so a second caller is refused.
    class Exclusive {
    public:
        explicit Exclusive(std::atomic<bool>& busy);
        ~Exclusive() { busy_.store(false, std::memory_order_release); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        std::atomic<bool>& busy_;
    };

    std::unique_ptr<QuenzelFilter, Free> filter_;
    std::atomic<bool> busy_{false};
};

}  // namespace quenzel::python
