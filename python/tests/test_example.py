# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The example script, run as a user runs it, without a display."""

import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import quenzel
from conftest import REPO

EXAMPLE = REPO / "examples" / "filter_sound_file.py"


def run_example(*arguments, cwd, extra_path=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND")}
    if extra_path is not None:
        env["PYTHONPATH"] = str(extra_path)
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, arguments)], cwd=cwd, env=env,
                          capture_output=True, text=True, timeout=120)


@pytest.mark.skipif(shutil.which("sox") is None, reason="needs sox to make the input file")
def test_filters_a_file_made_by_sox_and_plots_headless(tmp_path):
    soundfile = pytest.importorskip("soundfile")
    pytest.importorskip("matplotlib")
    source = tmp_path / "tones.wav"
    # Left channel 440 Hz, right channel 8 kHz, 16-bit PCM.
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(source),
                    "synth", "1.5", "sine", "440", "sine", "8000"], check=True)
    result = run_example(source, "-o", tmp_path / "out.wav", "--plot", tmp_path / "response.png",
                         "--window", "blackman", cwd=tmp_path)
    assert result.returncode == 0, result.stderr

    x, fs = soundfile.read(str(source), dtype="float32", always_2d=True)
    y, fs_out = soundfile.read(str(tmp_path / "out.wav"), dtype="float32", always_2d=True)
    assert fs_out == fs == 44100 and y.shape == x.shape
    # Written as float: the file holds the filter's bits.
    expected = quenzel.Filter(fs=fs, window="blackman", channels=2).process(x)
    assert np.array_equal(y, expected)
    steady = slice(2000, None)
    passed = np.sqrt(np.mean(y[steady, 0] ** 2) / np.mean(x[steady, 0] ** 2))
    stopped = np.sqrt(np.mean(y[steady, 1] ** 2) / np.mean(x[steady, 1] ** 2))
    assert 0.99 < passed < 1.01 and stopped < 1e-3

    png = (tmp_path / "response.png").read_bytes()
    assert png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 10000


def test_runs_without_soundfile_and_matplotlib(tmp_path):
    # Stand-ins that fail to import, ahead of the real packages on the path.
    hidden = tmp_path / "hidden"
    (hidden / "matplotlib").mkdir(parents=True)
    (hidden / "soundfile.py").write_text("raise ImportError('hidden for the test')\n")
    (hidden / "matplotlib" / "__init__.py").write_text("raise ImportError('hidden for the test')\n")
    result = run_example(tmp_path / "missing.wav", "--plot", tmp_path / "r.png", cwd=tmp_path, extra_path=hidden)
    assert result.returncode == 0, result.stderr
    assert "soundfile is not installed" in result.stdout
    assert "matplotlib is not installed" in result.stdout
    assert "45 taps" in result.stdout
    assert not (tmp_path / "r.png").exists()


def test_a_rejected_set_is_reported_with_the_librarys_text(tmp_path):
    result = run_example("--type", "bandpass", "--fc1", "5000", "--fc2", "1000", cwd=tmp_path)
    assert result.returncode == 2
    assert "Wrong second corner frequency (Fc2) specified." in result.stderr
