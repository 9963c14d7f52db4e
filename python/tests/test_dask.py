# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""quenzel.dask.lfilter on a real distributed.LocalCluster: two worker
processes on loopback, each filtering its chunks with the samples before
them, bit for bit quenzel.lfilter of the whole array."""

import pickle
import subprocess
import sys
import textwrap
import warnings

import numpy as np
import pytest

import quenzel

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
import quenzel.dask  # noqa: E402

# distributed 2022.12 on this tornado.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None, protocol="tcp")
    with cluster, distributed.Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def kernel():
    return quenzel.design("lowpass", fc1=2000, df=400, fs=48000, window="hamming")  # 363 taps


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def same_mode(b, x, axis):
    """ "same": the causal output moved back by (len(b) - 1) // 2, the input
    continued by silence."""
    lead = (len(b) - 1) // 2
    padding = list(x.shape)
    padding[axis] = lead
    padded = np.concatenate([x, np.zeros(padding, dtype=x.dtype)], axis=axis)
    return np.take(quenzel.lfilter(b, padded, axis=axis), np.arange(lead, lead + x.shape[axis]), axis=axis)


# Chunks longer than the kernel, shorter than it (merged first), and ragged.
CASES = [
    pytest.param((20000,), 0, (5000,), id="1-D"),
    pytest.param((20000,), 0, ((100, 9000, 50, 10850),), id="1-D-ragged-short"),
    pytest.param((12000, 3), 0, (2500, 2), id="2-D-axis-0"),
    pytest.param((3, 12000), 1, (1, 200), id="2-D-axis-1-short"),
    pytest.param((3, 12000), -1, (3, 4000), id="2-D-axis-minus-1"),
]


@pytest.mark.parametrize("shape, axis, chunks", CASES)
@pytest.mark.parametrize("mode", ["full", "same"])
def test_on_a_cluster_equals_lfilter_of_the_whole_array(client, kernel, shape, axis, chunks, mode, rng):
    x = rng.standard_normal(shape).astype(np.float32)
    X = da.from_array(x, chunks=chunks)
    Y = quenzel.dask.lfilter(kernel, X, axis=axis, mode=mode)
    assert Y.dtype == np.float32 and Y.shape == x.shape
    y = client.compute(Y).result()
    expected = quenzel.lfilter(kernel, x, axis=axis) if mode == "full" else same_mode(kernel, x, axis)
    assert same_bits(y, expected)


def test_the_workers_did_the_filtering_and_got_taps_not_filters(client, kernel, rng):
    x = rng.standard_normal(40000)
    X = da.from_array(x, chunks=10000)  # float64: each task converts its own chunk
    Y = quenzel.dask.lfilter(kernel, X)
    # The graph pickles (a Filter object in it would need the engine's state)
    # and holds the taps as a plain array.
    graph = dict(Y.__dask_graph__())
    pickle.dumps(graph)
    assert not any(isinstance(v, quenzel.Filter) for v in _leaves(graph.values()))
    futures = client.compute(Y)
    y = futures.result()
    assert same_bits(y, quenzel.lfilter(kernel, x))
    workers = {w for who in client.who_has(futures).values() for w in who}
    assert workers and all(w.startswith("tcp://127.0.0.1:") for w in workers)
    pids = client.run(lambda: __import__("os").getpid())
    assert len(set(pids.values())) == 2


def _leaves(values):
    for v in values:
        if isinstance(v, (tuple, list)):
            yield from _leaves(v)
        elif isinstance(v, dict):
            yield from _leaves(v.values())
        else:
            yield v


def test_arguments_are_checked_when_the_graph_is_built(kernel):
    X = da.zeros(100, chunks=10)
    with pytest.raises(ValueError, match="mode must be 'full' or 'same', not 'valid'"):
        quenzel.dask.lfilter(kernel, X, mode="valid")
    with pytest.raises(TypeError, match="axis must be an integer, not float"):
        quenzel.dask.lfilter(kernel, X, axis=0.0)
    with pytest.raises(np.AxisError):
        quenzel.dask.lfilter(kernel, X, axis=1)
    with pytest.raises(quenzel.RejectedError) as rejected:
        quenzel.dask.lfilter([np.nan], X)
    assert rejected.value.status is quenzel.Status.BAD_TAPS
    with pytest.raises(TypeError, match="X must hold real numbers"):
        quenzel.dask.lfilter(kernel, da.zeros(10, dtype=complex, chunks=5))
    with pytest.raises(ValueError, match="unknown method 'overlap'"):
        quenzel.dask.lfilter(kernel, X, method="overlap")
    empty = quenzel.dask.lfilter(kernel, da.zeros((0, 2), chunks=1), axis=0).compute()
    assert empty.shape == (0, 2) and empty.dtype == np.float32


def test_the_graph_is_one_task_per_chunk_on_its_neighbours(kernel):
    # 40 x 3 chunks: one layer of 120 tasks (and the taps, once), each on
    # its own chunk and at most the two beside it along the axis.
    X = da.zeros((3, 40 * 500), chunks=(1, 500))
    for mode, neighbours in (("full", {-1}), ("same", {-1, 1})):
        Y = quenzel.dask.lfilter(kernel, X, axis=1, mode=mode)
        layer = Y.__dask_graph__().layers[Y.name]
        tasks = {k: v for k, v in dict(layer).items() if isinstance(k, tuple)}
        assert len(tasks) == 120 and len(layer) == 121
        for (_, row, i), task in tasks.items():
            inputs = [a for a in task if isinstance(a, tuple) and a and a[0] == X.name]
            assert {(r, j - i) for _, r, j in inputs} <= {(row, 0)} | {(row, d) for d in neighbours}
            assert (X.name, row, i) in inputs


def test_axis_not_given_is_0_with_a_warning_where_minus_1_would_differ(client, kernel, rng):
    x = rng.standard_normal((4, 3000)).astype(np.float32)
    X = da.from_array(x, chunks=(2, 1000))
    with pytest.warns(FutureWarning, match="a later version will filter along the last axis"):
        Y = quenzel.dask.lfilter(kernel, X)
    assert same_bits(client.compute(Y).result(), quenzel.lfilter(kernel, x, axis=0))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        # Given, or where both axes are the same one, or one tap (the same either way): no warning.
        last = quenzel.dask.lfilter(kernel, X, axis=-1)
        assert same_bits(client.compute(last).result(), quenzel.lfilter(kernel, x))
        quenzel.dask.lfilter(kernel, X, axis=0)
        quenzel.dask.lfilter(kernel, X[0])
        quenzel.dask.lfilter([0.5], X)


@pytest.mark.parametrize("method", ["fft", "auto"])
def test_the_fft_method_on_a_cluster_is_the_convolution_to_float32_accuracy(client, method, rng):
    h = quenzel.design(fc1=1000, df=100, fs=48000, window="kaiser")  # over 1024 taps: auto is fft
    assert h.size > 1024
    x = rng.standard_normal((2, 60000)).astype(np.float32)
    Y = quenzel.dask.lfilter(h, da.from_array(x, chunks=(1, 7000)), axis=-1, method=method)
    y = client.compute(Y).result()
    direct = quenzel.lfilter(h, x)
    assert y.dtype == np.float32 and np.max(np.abs(y - direct)) <= 1e-5 * np.max(np.abs(direct))
    assert not same_bits(y, direct)  # the FFT's own rounding: it did not fall back to the direct form


def test_dask_is_an_optional_import(tmp_path):
    # Without dask, quenzel imports and quenzel.dask says what it needs.
    hidden = tmp_path / "hidden"
    (hidden / "dask").mkdir(parents=True)
    (hidden / "dask" / "__init__.py").write_text("raise ImportError('hidden for the test')\n")
    script = textwrap.dedent("""
        import sys
        sys.path.insert(0, sys.argv[1])
        import quenzel
        quenzel.lfilter([1.0], [1.0])
        try:
            import quenzel.dask
        except ImportError as e:
            print(e)
    """)
    run = subprocess.run([sys.executable, "-c", script, str(hidden)], capture_output=True, text=True, check=True)
    assert "quenzel.dask needs dask: install python3-dask" in run.stdout


def _continue_on_worker(f, x):
    y = f.process(x)
    return y, f


def test_a_filter_scattered_to_a_worker_continues_its_stream_there(client, kernel, rng):
    # Pickled to another process with its history, filtered there, and back.
    x = rng.standard_normal((6000, 2)).astype(np.float32)
    f = quenzel.Filter.from_taps(kernel, channels=2, threads=2)
    first = f.process(x[:2500])
    local = copy_of(f)
    remote = client.scatter(f)
    y, back = client.submit(_continue_on_worker, remote, x[2500:], pure=False).result()
    whole = quenzel.Filter.from_taps(kernel, channels=2).process(x)
    assert same_bits(np.concatenate([first, y]), whole)
    local.process(x[2500:])
    assert back == local and back.threads == 2


def copy_of(f):
    return pickle.loads(pickle.dumps(f))
