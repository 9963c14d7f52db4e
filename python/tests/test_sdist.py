# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The package builds like one: `python3 -m build` makes an sdist and, from
that sdist unpacked elsewhere, a wheel, offline; the wheel's metadata is
complete, and a build without FFTW says so when the FFT method is asked for."""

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
    env = dict(os.environ, QUENZEL_WITH_FFT="OFF", PIP_NO_INDEX="1",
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
    assert metadata["Summary"] and "GNU GPL" in metadata.get_payload()  # FFTW's licence, stated
    assert any(n.startswith("quenzel/_quenzel") and n.endswith(".so") for n in names)
    assert {"quenzel/py.typed", "quenzel/__init__.pyi", "quenzel/dask.py"} <= set(names)
    assert any(n.endswith(".dist-info/LICENSE") for n in names)  # the MIT text itself


def test_the_wheel_without_fftw_installs_and_refuses_the_fft_method_clearly(built):
    work, _, wheel = built
    venv = work / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--quiet", str(wheel)],
                   check=True, env=dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1"))
    script = textwrap.dedent("""
        import numpy as np, quenzel
        print(quenzel.__version__, quenzel.fft_available())
        print(quenzel.Filter.from_taps(np.ones(2000), method="auto").method)
        try:
            quenzel.Filter(method="fft")
        except quenzel.RejectedError as e:
            print(e.status.name)
            print(e)
    """)
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}  # the venv's install alone
    run = subprocess.run([python, "-c", script], cwd=work, env=clean, capture_output=True, text=True, check=True)
    first, auto, status, message = run.stdout.split("\n", 3)
    assert first.split() == [project_version(), "False"]
    assert auto == "direct"
    assert status == "UNSUPPORTED"
    assert "built without FFTW" in message and "libfftw3-dev" in message
