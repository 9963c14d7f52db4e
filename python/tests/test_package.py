"""The installed package: what editors and pip see of it."""

import ast
import doctest
import importlib.metadata
import inspect
from pathlib import Path

import pytest

import quenzel
import quenzel._quenzel
from conftest import REPO

PACKAGE = Path(quenzel.__file__).parent


def stub_names(path):
    """Top-level names and, per class, member names declared in a .pyi file."""
    tree = ast.parse(path.read_text())
    names, members = set(), {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        if isinstance(node, ast.ClassDef):
            members[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
        if isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        if isinstance(node, ast.ImportFrom):  # only `import X as X` re-exports
            names.update(a.name for a in node.names if a.asname == a.name)
    return names, members


def test_runs_on_the_installed_package_not_the_sources():
    assert PACKAGE.resolve() != (REPO / "python" / "quenzel").resolve()
    assert PACKAGE.parent.name == "site-packages"


def test_stubs_declare_everything_the_module_has():
    assert (PACKAGE / "py.typed").is_file()
    package_names, _ = stub_names(PACKAGE / "__init__.pyi")
    assert set(quenzel.__all__) <= package_names
    module_names, members = stub_names(PACKAGE / "_quenzel.pyi")
    public = {n for n in dir(quenzel._quenzel) if not n.startswith("_")} | {"__version__"}
    assert public == module_names
    runtime_members = {n for n in vars(quenzel.Filter) if not n.startswith("_")} | {"__init__"}
    assert runtime_members == members["Filter"]


@pytest.mark.parametrize("name", ["design", "lfilter", "Filter", "Filter.from_taps", "Filter.process"])
def test_docstrings_are_numpy_style(name):
    obj = quenzel
    for part in name.split("."):
        obj = getattr(obj, part)
    doc = inspect.getdoc(obj)
    assert "Parameters\n----------" in doc
    assert "Raises\n------" in doc


def test_version_is_the_librarys_and_the_distributions():
    assert quenzel.__version__ == importlib.metadata.version("quenzel")


@pytest.mark.parametrize("name", ["quenzel", "design", "lfilter", "Filter"])
def test_docstring_examples_run(name):
    obj = quenzel if name == "quenzel" else getattr(quenzel, name)
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = finder.find(obj, name, globs={})
    assert tests and any(t.examples for t in tests)
    for test in tests:
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
