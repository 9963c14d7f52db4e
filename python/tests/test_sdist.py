# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The package builds like one: `python3 -m build` makes an sdist and, from
that sdist unpacked elsewhere, a wheel, offline; the wheel's metadata is
complete and true (MIT: it links no FFTW), and the wheel installed where
FFTW cannot be loaded imports, designs and filters by both methods."""

import email
import os
import subprocess
import sys
import tarfile
import textwrap
import zipfile

import pytest

from conftest import REPO


def project_version():
    return (REPO / "VERSION").read_text().split()[0]


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    work = tmp_path_factory.mktemp("dist")
    env = dict(os.environ, PIP_NO_INDEX="1",
               CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2"))
    # build makes the sdist, unpacks it in a directory of its own and builds
    # the wheel there: the wheel can only come from what the sdist holds.
    subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--outdir", str(work / "dist"),
                    str(REPO / "python")], cwd=work, env=env, check=True, capture_output=True, text=True)
    sdists = list((work / "dist").glob("quenzel-*.tar.gz"))
    wheels = list((work / "dist").glob("quenzel-*.whl"))
    assert len(sdists) == 1 and len(wheels) == 1
    return work, sdists[0], wheels[0]


def test_the_sdist_holds_the_library_and_the_bindings(built):
    _, sdist, _ = built
    with tarfile.open(sdist) as tar:
        names = {n.split("/", 1)[1] for n in tar.getnames() if "/" in n}
    for needed in ["pyproject.toml", "setup.py", "README.md", "LICENSE", "quenzel/__init__.py", "quenzel/dask.py",
                   "quenzel/py.typed", "native/CMakeLists.txt", "native/VERSION", "native/include/quenzel_engine.h",
                   "native/python/CMakeLists.txt", "native/python/src/module.cpp", "native/src/CMakeLists.txt"]:
        assert needed in names, needed
    assert not any("__pycache__" in n or n.endswith(".so") for n in names)


def test_the_wheel_has_complete_metadata(built):
    _, _, wheel = built
    with zipfile.ZipFile(wheel) as z:
        metadata_name = next(n for n in z.namelist() if n.endswith(".dist-info/METADATA"))
        metadata = email.message_from_bytes(z.read(metadata_name))
        names = z.namelist()
    assert metadata["Name"] == "quenzel"
    assert metadata["Version"] == project_version()
    assert metadata["License"] == "MIT"
    assert "License :: OSI Approved :: MIT License" in metadata.get_all("Classifier")
    assert metadata["Requires-Python"] == ">=3.9"
    assert "numpy" in metadata.get_all("Requires-Dist")
    assert metadata["Summary"] and "GNU GPL" not in metadata.get_payload()
    assert any(n.startswith("quenzel/_quenzel") and n.endswith(".so") for n in names)
    assert {"quenzel/py.typed", "quenzel/__init__.pyi", "quenzel/dask.py"} <= set(names)
    assert any(n.endswith(".dist-info/LICENSE") for n in names)  # the MIT text itself


def needed_libraries(path):
    """The DT_NEEDED entries of an ELF file, as readelf -d prints them."""
    out = subprocess.run(["readelf", "-d", str(path)], check=True, capture_output=True, text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def test_the_wheel_links_no_fftw_and_works_where_fftw_cannot_load(built):
    work, _, wheel = built
    venv = work / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--quiet", str(wheel)],
                   check=True, env=dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1"))
    modules = list(venv.glob("lib/python*/site-packages/quenzel/_quenzel*.so"))
    assert len(modules) == 1
    needed = needed_libraries(modules[0])
    assert needed and not any("fftw" in n for n in needed), needed
    # A broken libfftw3f first on the search path: a module that needed it,
    # directly or through a library it loads, could not be imported.
    hidden = work / "no-fftw"
    hidden.mkdir()
    for name in ["libfftw3f.so.3", "libfftw3f_threads.so.3", "libfftw3.so.3"]:
        (hidden / name).write_bytes(b"not a library")
    script = textwrap.dedent("""
        import numpy as np, quenzel
        print(quenzel.__version__, quenzel.fft_available())
        h = quenzel.design(fc1=1000, df=100, fs=48000, atten=90)
        x = np.random.default_rng(1).standard_normal((3, 40000)).astype(np.float32)
        direct = quenzel.lfilter(h, x)
        fft = quenzel.lfilter(h, x, method="fft")
        print(h.size, quenzel.Filter.from_taps(h, method="auto").method)
        print(float(np.max(np.abs(fft - direct)) / np.max(np.abs(direct))))
    """)
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}  # the venv's install alone
    clean["LD_LIBRARY_PATH"] = str(hidden)
    run = subprocess.run([python, "-c", script], cwd=work, env=clean, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    version, fft, taps, auto, error = run.stdout.split()
    assert (version, fft) == (project_version(), "True")
    assert int(taps) > 1024 and auto == "fft"
    assert float(error) < 1e-5  # single-precision rounding, not a different filter
