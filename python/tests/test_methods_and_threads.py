# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""threads=N and method="direct" | "fft" | "auto": the engine's speed, with
the direct form's bits whatever the thread count."""

import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest
import scipy.signal

import quenzel

# Long enough that every call is split among the threads.
FRAMES = 60000


@pytest.fixture(scope="module")
def long_kernel():
    return quenzel.design(fc1=1000, df=200, fs=48000, numtaps=1601, beta=8.0)


def same_bits(a, b):
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


@pytest.mark.parametrize("threads", [0, 2, 3, 7])
def test_threads_give_the_bits_of_one(threads, long_kernel, rng):
    x = rng.standard_normal((FRAMES, 2)).astype(np.float32)
    one = quenzel.Filter.from_taps(long_kernel, channels=2).process(x)
    f = quenzel.Filter.from_taps(long_kernel, channels=2, threads=threads)
    cores = len(os.sched_getaffinity(0))
    assert f.threads == (cores if threads == 0 else min(threads, cores))
    cuts = [0, 1, 9000, 9001, 40000, FRAMES]
    pieces = [f.process(x[a:b]) for a, b in zip(cuts[:-1], cuts[1:])]
    assert same_bits(np.concatenate(pieces), one)
    assert same_bits(quenzel.lfilter(long_kernel, x, axis=0, threads=threads), one)
    designed = quenzel.Filter("bandpass", fc1=300, fc2=3000, df=100, window="kaiser", channels=2,
                              threads=threads)
    assert same_bits(designed.process(x), quenzel.Filter.from_taps(designed.taps, 2).process(x))


def test_lfilter_keeps_its_pool_and_threads_stop_at_the_cores(long_kernel, tmp_path):
    # The process's threads (Linux: /proc/self/task) after each call: the
    # first call with threads starts a pool, the next ones reuse it, and a
    # count beyond the cores starts no more threads than there are cores.
    cores = len(os.sched_getaffinity(0))
    np.save(tmp_path / "h.npy", long_kernel)
    script = textwrap.dedent(f"""
        import os, numpy as np, quenzel
        h = np.load({str(tmp_path / "h.npy")!r})
        x = np.random.default_rng(3).standard_normal((2, 50000)).astype(np.float32)
        one = quenzel.lfilter(h, x)
        counts = []
        for threads in [3, 3, 3, 200, 200]:
            assert np.array_equal(quenzel.lfilter(h, x, threads=threads).view(np.uint32), one.view(np.uint32))
            counts.append(len(os.listdir("/proc/self/task")))
        print(*counts, quenzel.Filter.from_taps(h, threads=200).threads)
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    *counts, big = map(int, run.stdout.split())
    assert counts[0] == counts[1] == counts[2] and counts[3] == counts[4]
    assert counts[3] - counts[0] <= cores and big == cores


def test_zero_threads_follow_the_processs_cpu_affinity():
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        pytest.skip("one core available: nothing to restrict")
    script = ("import os, quenzel\n"
              f"os.sched_setaffinity(0, {set(cores[:2])!r})\n"
              "print(quenzel.Filter(threads=0).threads, quenzel.Filter.from_taps([1.0], threads=0).threads)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert run.stdout.split() == ["2", "2"]


@pytest.mark.skipif(not quenzel.fft_available(), reason="built without FFTW")
@pytest.mark.parametrize("taps", [1025, 4097])
def test_the_fft_method_is_as_accurate_as_the_direct_sum(taps, rng):
    # Against the float64 convolution of the same float32 taps and samples.
    h = quenzel.design(window="kaiser", numtaps=taps, fc1=2000)
    x = rng.standard_normal((30000, 2)).astype(np.float32)
    reference = scipy.signal.lfilter(h.astype(np.float64), [1.0], x.astype(np.float64), axis=0)
    scale = np.max(np.abs(reference))
    direct_error = np.max(np.abs(quenzel.lfilter(h, x, axis=0) - reference)) / scale
    for threads in (1, 3):
        f = quenzel.Filter.from_taps(h, channels=2, method="fft", threads=threads)
        assert f.method == "fft"
        chunked = np.concatenate([f.process(x[a:a + 7001]) for a in range(0, len(x), 7001)])
        whole = quenzel.lfilter(h, x, axis=0, method="fft", threads=threads)
        for y in (chunked, whole):
            assert y.dtype == np.float32
            # Measured 3e-7 against 1.6e-6 to 3.3e-6 for the direct form.
            assert np.max(np.abs(y - reference)) / scale <= max(direct_error, 1e-6)


def test_auto_is_fft_from_1024_taps_where_the_build_has_it():
    long_method = "fft" if quenzel.fft_available() else "direct"
    assert quenzel.Filter.from_taps(np.ones(1023) / 1023, method="auto").method == "direct"
    assert quenzel.Filter.from_taps(np.ones(1025) / 1025, method="AUTO").method == long_method
    assert quenzel.Filter(df=20, window="kaiser", method="auto").method == long_method
    assert quenzel.Filter(method="auto").method == "direct"


BAD = [
    (dict(threads=-1), ValueError, "threads must be 0 (every core this process may run on) or more, not -1"),
    (dict(threads=2.0), TypeError, "threads must be an integer, not float"),
    (dict(threads=True), TypeError, "threads must be an integer, not bool"),
    (dict(method="overlap-add"), ValueError, "unknown method 'overlap-add'; expected one of 'direct', 'fft', 'auto'"),
    (dict(method=1), TypeError, "method must be one of 'direct', 'fft', 'auto', not int"),
]


@pytest.mark.parametrize("arguments, error, text", BAD, ids=[str(a) for a, _, _ in BAD])
def test_bad_threads_and_methods(arguments, error, text):
    for make in (lambda: quenzel.Filter(**arguments), lambda: quenzel.Filter.from_taps([1.0], **arguments),
                 lambda: quenzel.lfilter([1.0], [1.0], **arguments)):
        with pytest.raises(error) as raised:
            make()
        assert str(raised.value) == text
