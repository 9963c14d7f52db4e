# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Threads with filters of their own, and the GIL released while filtering."""

import threading
import numpy as np
import pytest

import quenzel

DESIGNS = [
    dict(type="lowpass", fc1=2000.0, df=100.0, fs=48000.0, window="kaiser", channels=2),
    dict(type="highpass", fc1=300.0, df=150.0, fs=44100.0, window="hamming"),
    dict(type="bandpass", fc1=500.0, fc2=5000.0, df=200.0, fs=48000.0, window="blackman", channels=2),
    dict(type="bandstop", fc1=900.0, fc2=1100.0, df=250.0, fs=32000.0, window="hann", channels=3),
]


def run_stream(design, x, chunk):
    f = quenzel.Filter(**design)
    return np.concatenate([f.process(x[a:a + chunk]) for a in range(0, len(x), chunk)])


def test_four_threads_give_the_results_of_one_after_another():
    rng = np.random.default_rng(4)
    signals = [rng.standard_normal((40000, d.get("channels", 1))).astype(np.float32).squeeze() for d in DESIGNS]
    chunks = [4096, 1000, 777, 10000]
    sequential = [run_stream(d, x, c) for d, x, c in zip(DESIGNS, signals, chunks)]

    results = [None] * 4
    start = threading.Barrier(4)

    def work(i):
        start.wait()
        results[i] = run_stream(DESIGNS[i], signals[i], chunks[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, expected in zip(results, sequential):
        assert np.array_equal(got.view(np.uint32), expected.view(np.uint32))


def test_the_gil_is_released_while_filtering_and_a_shared_filter_is_refused():
    # A long job holds the filter; the main thread can only find it busy if
    # it runs while the job is inside process(), which needs the GIL free.
    f = quenzel.Filter("lowpass", fc1=1000.0, df=20.0, fs=48000.0, window="hann")  # 7441 taps
    x = np.random.default_rng(5).standard_normal(200000).astype(np.float32)
    finished = threading.Event()
    filtered = []

    def job():
        try:
            filtered.append(f.process(x))
        finally:
            finished.set()

    worker = threading.Thread(target=job)
    worker.start()
    refused = None
    while not finished.is_set() and refused is None:
        try:
            f.reset()
        except RuntimeError as e:
            refused = e
    worker.join()
    assert refused is not None, "the main thread never ran while process() was filtering"
    assert "in use by another thread" in str(refused)
    assert len(filtered) == 1  # reset() holds the GIL throughout: it never blocks process()
    # Refused calls leave the filter usable.
    f.reset()
    assert np.array_equal(f.process(x[:5000]), quenzel.Filter.from_taps(f.taps).process(x[:5000]))
