# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Filter: streaming, layouts, conversions, in place, reset, attributes."""

import gc
import tracemalloc

import numpy as np
import pytest

import quenzel
from conftest import plain_loop, record

# A short and a long kernel: the long one's history spans many chunks, so
# in-place chunks move and wrap its history window.
DESIGNS = [
    dict(),
    dict(type="bandpass", fc1=500.0, fc2=4000.0, df=150.0, fs=48000.0, window="kaiser", channels=2),
    dict(type="highpass", fc1=200.0, df=900.0, fs=22050.0, window="hann", channels=3),
]


def misaligned(x):
    """x as float32 at an odd address inside a byte buffer."""
    raw = bytearray(x.nbytes + 1)
    view = np.frombuffer(raw, dtype=np.float32, offset=1, count=x.size).reshape(x.shape)
    view[...] = x
    assert not view.flags.aligned
    return view


def signal(rng, frames, channels):
    shape = (frames,) if channels == 1 else (frames, channels)
    return rng.standard_normal(shape).astype(np.float32)


def random_cuts(rng, frames):
    """Chunk boundaries of random sizes, empty chunks and one-frame chunks included."""
    sizes = list(rng.choice([0, 1, 2, 7, 100, 1023, 4096, 20000], size=40))
    cuts = np.cumsum([0] + sizes)
    return [int(c) for c in cuts[cuts < frames]] + [frames]


@pytest.mark.parametrize("design", DESIGNS, ids=["default", "kaiser-stereo", "hann-3ch"])
@pytest.mark.parametrize("in_place", [False, True], ids=["out", "in-place"])
def test_chunks_give_the_bits_of_one_call(design, in_place, rng):
    channels = design.get("channels", 1)
    x = signal(rng, 60000, channels)
    whole = quenzel.Filter(**design).process(x)

    f = quenzel.Filter(**design)
    pieces = []
    cuts = random_cuts(rng, len(x))
    for a, b in zip(cuts[:-1], cuts[1:]):
        chunk = x[a:b].copy()
        pieces.append(f.process(chunk, out=chunk) if in_place else f.process(chunk))
    assert np.array_equal(np.concatenate(pieces).view(np.uint32), whole.view(np.uint32))


@pytest.mark.parametrize("design", DESIGNS, ids=["default", "kaiser-stereo", "hann-3ch"])
def test_output_is_the_plain_single_precision_loop(design, rng):
    channels = design.get("channels", 1)
    f = quenzel.Filter(**design)
    x = signal(rng, 3000, channels)
    y = f.process(x)
    assert y.dtype == np.float32 and y.shape == x.shape
    expected = plain_loop(f.taps, x.reshape(len(x), channels)).reshape(x.shape)
    assert np.array_equal(y.view(np.uint32), expected.view(np.uint32))


def test_stream_equals_the_host_library_on_the_same_blocks(host, rng):
    design = DESIGNS[1]
    host.set(record(**design))
    f = quenzel.Filter(**design)
    x = signal(rng, 30000, 2)
    cuts = random_cuts(rng, len(x))
    for a, b in zip(cuts[:-1], cuts[1:]):
        block = x[a:b].copy()
        assert np.array_equal(f.process(block).view(np.uint32), host.apply(block).view(np.uint32))


def test_channels_are_filtered_independently(rng):
    design = DESIGNS[2]
    x = signal(rng, 5000, 3)
    y = quenzel.Filter(**design).process(x)
    mono = {k: v for k, v in design.items() if k != "channels"}
    for c in range(3):
        alone = quenzel.Filter(**mono).process(np.ascontiguousarray(x[:, c]))
        assert np.array_equal(y[:, c], alone)
    # A mono filter takes (frames, 1) as well as 1-D.
    column = x[:, :1].copy()
    assert np.array_equal(quenzel.Filter(**mono).process(column)[:, 0], quenzel.Filter(**mono).process(x[:, 0]))


def test_in_place_writes_into_x_and_returns_it(rng):
    x = signal(rng, 20000, 2)
    expected = quenzel.Filter(**DESIGNS[1]).process(x)
    result = quenzel.Filter(**DESIGNS[1]).process(x, out=x)
    assert result is x
    assert np.array_equal(x, expected)


def test_out_overlapping_x_by_a_few_frames_gets_the_result_of_x(rng):
    buffer = signal(rng, 10001, 1)
    x, out = buffer[:-1], buffer[1:]
    expected = quenzel.Filter().process(x.copy())
    quenzel.Filter().process(x, out=out)
    assert np.array_equal(out, expected)


@pytest.mark.parametrize(
    "convert",
    [
        lambda x: x.astype(np.float64),
        lambda x: x.astype(">f4"),
        lambda x: np.asfortranarray(x),
        lambda x: np.repeat(x, 2, axis=0)[::2],
        lambda x: (x * 1000).astype(np.int16),
        lambda x: x.tolist(),
        lambda x: misaligned(x),
    ],
    ids=["float64", "big-endian", "fortran", "strided", "int16", "list", "misaligned"],
)
def test_other_dtypes_and_layouts_are_converted(convert, rng):
    x = signal(rng, 4000, 2)
    given = convert(x)
    before = np.array(given, copy=True)
    expected = quenzel.Filter(**DESIGNS[1]).process(np.ascontiguousarray(np.asarray(given), dtype=np.float32))
    y = quenzel.Filter(**DESIGNS[1]).process(given)
    assert y.dtype == np.float32 and y.flags.c_contiguous and y.shape == x.shape
    assert np.array_equal(y, expected)
    assert np.array_equal(np.asarray(given), before)  # the input is left alone


def peak_allocation(action):
    tracemalloc.start()
    try:
        action()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def test_float32_c_contiguous_input_is_read_without_a_copy(rng):
    x = signal(rng, 1 << 20, 1)  # 4 MiB
    out = np.empty_like(x)
    f = quenzel.Filter()
    assert peak_allocation(lambda: f.process(x, out=out)) < x.nbytes // 8
    # The measurement sees numpy's buffers: a float64 input costs a copy.
    wide = x.astype(np.float64)
    assert peak_allocation(lambda: f.process(wide, out=out)) >= x.nbytes


def test_reset_starts_a_new_stream(rng):
    x = signal(rng, 5000, 2)
    f = quenzel.Filter(**DESIGNS[1])
    first = f.process(x)
    f.process(signal(rng, 777, 2))
    f.reset()
    assert np.array_equal(f.process(x), first)


def test_empty_arrays_pass_through_and_leave_the_stream_alone(rng):
    f = quenzel.Filter(**DESIGNS[1])
    x = signal(rng, 3000, 2)
    head = f.process(x[:1000])
    empty = f.process(np.zeros((0, 2), dtype=np.float32))
    assert empty.shape == (0, 2) and empty.dtype == np.float32
    assert f.process(np.zeros((0, 2)), out=np.zeros((0, 2), dtype=np.float32)).shape == (0, 2)
    tail = f.process(x[1000:])
    assert np.array_equal(np.concatenate([head, tail]), quenzel.Filter(**DESIGNS[1]).process(x))
    assert quenzel.Filter().process(np.array([], dtype=np.float64)).shape == (0,)
    assert quenzel.Filter().process([]).shape == (0,)


def test_attributes():
    f = quenzel.Filter(**DESIGNS[1])
    h = quenzel.design(**DESIGNS[1])
    assert f.channels == 2
    assert np.array_equal(f.taps, h) and f.taps.dtype == np.float32
    assert f.latency == (h.size - 1) // 2
    with pytest.raises(ValueError):
        f.taps[0] = 1.0  # the installed kernel is read-only
    assert repr(f) == f"<quenzel.Filter: {h.size} taps, 2 channels, latency {f.latency}, method 'direct', threads 1>"


def test_output_trails_the_input_by_the_latency():
    f = quenzel.Filter("lowpass", fc1=2000, df=400, fs=16000, window="blackman")
    impulse = np.zeros(500, dtype=np.float32)
    impulse[0] = 1
    # A symmetric lowpass answers an impulse with its peak at the centre tap.
    assert int(np.argmax(f.process(impulse))) == f.latency


def test_taps_outlive_the_filter():
    taps = quenzel.Filter(window="kaiser").taps
    expected = quenzel.design(window="kaiser")
    gc.collect()
    assert np.array_equal(taps, expected)


def test_from_taps_filters_with_the_given_taps_rounded_to_float32(rng):
    taps = rng.standard_normal(33)  # float64
    f = quenzel.Filter.from_taps(taps, channels=2)
    assert f.taps.dtype == np.float32 and np.array_equal(f.taps, taps.astype(np.float32))
    assert f.channels == 2 and f.latency == 16
    x = signal(rng, 2000, 2)
    y = f.process(x)
    assert np.array_equal(y.view(np.uint32), plain_loop(taps, x).view(np.uint32))
