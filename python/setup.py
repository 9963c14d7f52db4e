# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Builds quenzel._quenzel with the project's CMake build, then packages it.

The extension is the CMake target ``quenzel_python``: the same compiler flags
(``-ffp-contract=off``, the AVX2 file's own flags) and the same objects as the
C libraries, configured for the interpreter that runs this build. setuptools
only copies the result into the wheel.

In a clone the library's sources are the clone itself (this directory's
parent); an sdist carries them in ``native/``, so that it builds anywhere.
The FFT method is the library's own (the partitioned convolver on src/fft):
the module links no FFTW, so the wheel is MIT only and imports wherever
numpy does. Environment: CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

PACKAGE_DIR = Path(__file__).resolve().parent
NATIVE_DIR = PACKAGE_DIR / "native"
SOURCE_DIR = NATIVE_DIR if NATIVE_DIR.is_dir() else PACKAGE_DIR.parent

# What a configure of the module alone reads: the build files, the library,
# its public headers, and this package's own bindings.
NATIVE_TREES = ["cmake", "include", "res", "src", "python/src"]
NATIVE_FILES = ["CMakeLists.txt", "VERSION", "LICENSE", "fuzz/CMakeLists.txt", "python/CMakeLists.txt"]


def project_version():
    """The project's one version: VERSION at the root, else CMake's project()."""
    version_file = SOURCE_DIR / "VERSION"
    if version_file.is_file():
        return version_file.read_text().split()[0]
    match = re.search(r"project\(\s*Quenzel\s+VERSION\s+(\d+)\.(\d+)\.(\d+)",
                      (SOURCE_DIR / "CMakeLists.txt").read_text())
    if not match:
        raise RuntimeError(f"no VERSION file and no project(Quenzel VERSION ...) in {SOURCE_DIR}")
    return ".".join(match.groups())


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (SOURCE_DIR / "src" / "engine").is_dir():
            raise RuntimeError(f"{SOURCE_DIR} holds no Quenzel sources: build from a clone's python/ "
                               "directory or from an sdist")
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQUENZEL_BUILD_PYTHON=ON",
            "-DQUENZEL_BUILD_TESTS=OFF",
            "-DQUENZEL_BUILD_APPS=OFF",
            "-DQUENZEL_BUILD_BENCHMARKS=OFF",
            "-DQUENZEL_BUILD_PLUGINS=OFF",
            "-DQUENZEL_BUILD_WEB_TESTS=OFF",
            "-DQUENZEL_WITH_FFT=ON",
            "-DQUENZEL_FFTW=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks in the system's own places
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 2))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "quenzel_python", "-j", jobs], check=True)

        target = Path(self.get_ext_fullpath(ext.name))
        built = build_dir / "python" / "quenzel" / target.name
        if not built.is_file():
            found = sorted(p.name for p in built.parent.glob("_quenzel*"))
            raise RuntimeError(f"CMake built {found or 'nothing'}, not {target.name}: "
                               "it configured for another interpreter")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


class SdistWithSources(sdist):
    """The sdist with the library's sources in native/ and the licence at the top."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        native = Path(base_dir) / "native"
        skip = shutil.ignore_patterns("__pycache__", "*.pyc", "build")
        for tree in NATIVE_TREES:
            shutil.copytree(SOURCE_DIR / tree, native / tree, ignore=skip)
        for name in NATIVE_FILES:
            if (SOURCE_DIR / name).is_file():
                (native / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(SOURCE_DIR / name, native / name)
        if (SOURCE_DIR / "LICENSE").is_file():
            shutil.copyfile(SOURCE_DIR / "LICENSE", Path(base_dir) / "LICENSE")


setup(version=project_version(), ext_modules=[CMakeExtension("quenzel._quenzel")],
      cmdclass={"build_ext": CMakeBuild, "sdist": SdistWithSources})
