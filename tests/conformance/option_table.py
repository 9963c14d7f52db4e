#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The option table (option_table.json) through the CLI, the Python package
and the npm package: each row must resolve to the design the table expects,
the same from all three, with the same taps (by digest), or be refused by
all three with the status it expects.

    option_table.py TABLE.json QUENZEL_CLI NODE PACKAGE_DIR

Run by the Python that has the package installed. Prints one line per row
and surface; exits 1 on any difference."""

import hashlib
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

import quenzel
from quenzel import _filter

SURFACES = ("cli", "python", "npm")
DESIGN_KEYS = ("window", "taps", "beta", "latency", "phase")
# The CLI's flag for each field a refusal of options names.
CLI_FLAGS = {"beta": "--beta", "attenuation": "--atten", "df": "--atten", "tap_count": "--taps",
             "phase": "--phase"}


def digest(taps):
    return hashlib.sha256(np.ascontiguousarray(taps, dtype="<f4").tobytes()).hexdigest()


def status_of_message(message):
    for status in quenzel.Status:
        if quenzel._quenzel.status_message(int(status)) == message:
            return status.name
    return f"message {message!r}"


def through_cli(cli, row, work):
    taps_file = os.path.join(work, "taps.npy")
    if os.path.exists(taps_file):
        os.remove(taps_file)
    command = [cli, "design", "--json", "--save-taps", taps_file]
    for key, value in row["set"].items():
        command += [f"--{key}", str(value)]
    run = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if run.returncode == 64:
        # A refusal of options is a usage error naming the option.
        return {"status": "usage", "message": run.stderr.strip()}
    report = json.loads(run.stdout)
    if report["verdict"] != "accepted":
        return {"status": status_of_message(report["message"]), "exit": run.returncode}
    return {"status": "OK", "window": report["window"], "taps": report["taps"],
            "beta": report["kaiser_beta"] or 0.0, "latency": report["latency_frames"], "phase": report["phase"],
            "digest": digest(np.load(taps_file)), "exit": run.returncode}


def through_python(row):
    s = row["set"]
    record = dict(type=s.get("type", "lowpass"), fc1=s.get("fc1", 3000.0), fc2=s.get("fc2", 0.0),
                  df=s.get("df", 2000.0), fs=s.get("fs", 44100.0), window=s.get("window"), gain=1.0,
                  channels=s.get("channels", 1))
    options = dict(numtaps=s.get("taps"), beta=s.get("beta"), atten=s.get("atten"), phase=s.get("phase", "linear"))
    try:
        taps = quenzel.design(**record, **options)
    except quenzel.RejectedError as e:
        return {"status": e.status.name}
    except ValueError as e:
        return {"status": e.status.name if hasattr(e, "status") else f"ValueError {e}"}
    # The design quenzel.design made, as the package resolved it.
    same, resolved = _filter._designed(*record.values(), *options.values())
    if not np.array_equal(same.view(np.uint32), taps.view(np.uint32)):
        return {"status": "the resolved design's taps differ from quenzel.design's"}
    return {"status": "OK", "window": quenzel.WINDOW_NAMES[resolved["window"]], "taps": resolved["tap_count"],
            "beta": resolved["beta"], "latency": resolved["latency"],
            "phase": resolved["phase"], "digest": digest(taps)}


def through_npm(node, package, table):
    run = subprocess.run([node, os.path.join(os.path.dirname(__file__), "option_table.mjs"), package, table],
                         capture_output=True, text=True, timeout=600, check=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def expected_beta(value):
    return np.float32(quenzel.KAISER_BETA if value == "QUENZEL_KAISER_BETA" else value)


def check(row, answers):
    """The row's faults: each surface against the table, then against each other."""
    expect = row["expect"]
    faults = []
    if "status" in expect:
        for surface, a in answers.items():
            if surface == "cli" and a["status"] == "usage":
                flag = CLI_FLAGS.get(expect.get("field"))
                if flag is None or flag not in a["message"]:
                    faults.append(f"cli: usage error {a['message']!r}, expected {expect['status']}")
            elif a["status"] != expect["status"]:
                faults.append(f"{surface}: {a['status']}, expected {expect['status']}")
            elif surface == "npm" and a.get("field") != expect["field"]:
                faults.append(f"npm: field {a.get('field')}, expected {expect['field']}")
            elif surface == "cli" and a.get("exit") != 2:
                faults.append(f"cli: exit status {a.get('exit')} for a rejected set, expected 2")
        return faults
    for surface, a in answers.items():
        if a["status"] != "OK":
            faults.append(f"{surface}: refused with {a['status']}")
            continue
        for key in ("window", "taps", "latency", "phase"):
            if a[key] != expect[key]:
                faults.append(f"{surface}: {key} {a[key]}, expected {expect[key]}")
        if abs(np.float32(a["beta"]) - expected_beta(expect["beta"])) > 1e-5 * max(1.0, abs(a["beta"])):
            faults.append(f"{surface}: beta {a['beta']}, expected {expect['beta']}")
    accepted = [a for a in answers.values() if a["status"] == "OK"]
    if len(accepted) == len(answers):
        first = accepted[0]
        for surface, a in answers.items():
            for key in DESIGN_KEYS:
                same = (np.float32(a[key]) == np.float32(first[key])) if key == "beta" else a[key] == first[key]
                if not same:
                    faults.append(f"{surface}: {key} {a[key]}, cli {first[key]}")
            if a["digest"] != first["digest"]:
                faults.append(f"{surface}: taps differ from the cli's")
    return faults


def summary(a):
    if a["status"] != "OK":
        return a["status"] if a["status"] != "usage" else f"usage error: {a['message'][:70]}"
    return f"{a['window']} {a['taps']} taps beta {np.float32(a['beta'])} latency {a['latency']} {a['phase']}"


def main():
    table, cli, node, package = sys.argv[1:5]
    rows = json.load(open(table))["rows"]
    npm = through_npm(node, package, table)
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for row, npm_answer in zip(rows, npm, strict=True):
            answers = {"cli": through_cli(cli, row, work), "python": through_python(row), "npm": npm_answer}
            faults = check(row, answers)
            print(f"{'FAIL' if faults else 'ok  '} {row['name']}")
            for surface in SURFACES:
                print(f"       {surface:6} {summary(answers[surface])}")
            for fault in faults:
                print(f"       ! {fault}")
            failed += bool(faults)
    print(f"{len(rows)} option sets, {failed} failed")
    return 1 if failed else 0


sys.exit(main())
