"""Builds quenzel._quenzel with the project's CMake build, then packages it.

The extension is the CMake target ``quenzel_python``: the same compiler flags
(``-ffp-contract=off``, the AVX2 file's own flags) and the same objects as the
C libraries, configured for the interpreter that runs this build. setuptools
only copies the result into the wheel.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

PACKAGE_DIR = Path(__file__).resolve().parent
SOURCE_DIR = PACKAGE_DIR.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (SOURCE_DIR / "src" / "engine").is_dir():
            raise RuntimeError(f"{SOURCE_DIR} is not a Quenzel clone: build from the clone's python/ directory")
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQUENZEL_BUILD_PYTHON=ON",
            "-DQUENZEL_BUILD_TESTS=OFF",
            "-DQUENZEL_BUILD_APPS=OFF",
            "-DQUENZEL_BUILD_BENCHMARKS=OFF",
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


setup(ext_modules=[CMakeExtension("quenzel._quenzel")], cmdclass={"build_ext": CMakeBuild})
