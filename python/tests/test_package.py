# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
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


def test_stubs_declare_everything_the_modules_have():
    assert (PACKAGE / "py.typed").is_file()
    package_names, package_members = stub_names(PACKAGE / "__init__.pyi")
    assert set(quenzel.__all__) <= package_names
    runtime_members = {n for n in vars(quenzel.Filter) if not n.startswith("_")} | {"__init__", "__eq__"}
    assert runtime_members == package_members["Filter"]
    module_names, members = stub_names(PACKAGE / "_quenzel.pyi")
    public = {n for n in dir(quenzel._quenzel) if not n.startswith("_")} | {"__version__"}
    assert public == module_names
    engine = {n for n in vars(quenzel._quenzel.Engine) if not n.startswith("_")}
    assert engine == members["Engine"]
    dask_names, _ = stub_names(PACKAGE / "dask.pyi")
    assert dask_names == {"lfilter"}


def test_the_stubs_type_a_rejection_status_as_the_status_it_is():
    tree = ast.parse((PACKAGE / "_quenzel.pyi").read_text())
    error = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "RejectedError")
    annotation = next(n.annotation for n in error.body if isinstance(n, ast.AnnAssign) and n.target.id == "status")
    assert ast.unparse(annotation) == "Status"
    with pytest.raises(quenzel.RejectedError) as raised:
        quenzel.Filter.from_taps([])
    assert type(raised.value.status) is quenzel.Status and raised.value.status == quenzel.Status.BAD_TAPS


def public_callables():
    import quenzel.dask

    # Functions and the Filter class; the error and Status are types of a kind inspect cannot read.
    found = {f"quenzel.{n}": getattr(quenzel, n) for n in quenzel.__all__
             if callable(getattr(quenzel, n)) and n not in ("RejectedError", "Status")}
    found.update({f"quenzel.Filter.{n}": getattr(quenzel.Filter, n)
                  for n in vars(quenzel.Filter) if not n.startswith("_") and callable(getattr(quenzel.Filter, n))})
    found["quenzel.dask.lfilter"] = quenzel.dask.lfilter
    return found


def test_every_public_function_has_a_signature_that_matches_its_stub():
    _, members = stub_names(PACKAGE / "__init__.pyi")
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text())
    stubbed = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            stubbed.setdefault(f"quenzel.{node.name}", node)  # the first overload names them all
        if isinstance(node, ast.ClassDef) and node.name == "Filter":
            for m in node.body:
                if isinstance(m, ast.FunctionDef):
                    stubbed[f"quenzel.Filter.{m.name}"] = m
    stubbed["quenzel.Filter"] = stubbed.pop("quenzel.Filter.__init__")
    callables = public_callables()
    assert {"quenzel.design", "quenzel.lfilter", "quenzel.Filter", "quenzel.Filter.from_taps",
            "quenzel.Filter.process", "quenzel.Filter.prime", "quenzel.dask.lfilter"} <= set(callables)
    for name, obj in callables.items():
        signature = inspect.signature(obj)  # raises for a builtin without one
        stub = stubbed.get(name)
        if stub is None:
            continue
        a = stub.args
        stub_params = [p.arg for p in a.posonlyargs + a.args + a.kwonlyargs if p.arg not in ("self", "cls")]
        assert [p for p in signature.parameters if p not in ("self", "cls")] == stub_params, name
@pytest.mark.parametrize("name", ["design", "lfilter", "Filter", "Filter.from_taps", "Filter.process",
                                  "dask.lfilter"])
def test_docstrings_are_numpy_style(name):
    import quenzel.dask

    obj = quenzel
    for part in name.split("."):
        obj = getattr(obj, part)
    doc = inspect.getdoc(obj)
    assert "Parameters\n----------" in doc
    assert "Raises\n------" in doc


def test_version_is_the_librarys_and_the_distributions():
    assert quenzel.__version__ == importlib.metadata.version("quenzel")


@pytest.mark.parametrize("name", ["quenzel", "design", "lfilter", "Filter", "dask.lfilter"])
def test_docstring_examples_run(name):
    import quenzel.dask

    obj = quenzel
    for part in name.split(".") if name != "quenzel" else []:
        obj = getattr(obj, part)
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = finder.find(obj, name, globs={})
    assert tests and any(t.examples for t in tests)
    for test in tests:
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
