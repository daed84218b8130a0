"""What the tests share: the bundled data sets, read as a user reads them,
and the command itself, run on the same files for its JSON."""

import json
import os
import subprocess

import pandas as pd
import pytest

import predsel

EXAMPLES = os.environ.get("PREDSEL_EXAMPLES") or os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "examples", "data"
)
PREDSEL = os.environ.get("PREDSEL", "predsel")

# Each bundled data set and its group column.
DATA_SETS = {
    "iris": "species",
    "wine": "cultivar",
    "wdbc": "diagnosis",
    "pima_train": "type",
}


def path_of(name):
    return os.path.join(EXAMPLES, name + ".csv")


def read(name):
    """A data set as pandas reads it, every number to the nearest double, as
    the command reads it."""
    return pd.read_csv(path_of(name), float_precision="round_trip")


def split(name):
    frame = read(name)
    group = DATA_SETS[name]
    return frame.drop(columns=group), frame[group]


def command_json(tmp_path, *args):
    """The command's JSON document for these arguments."""
    out = tmp_path / "out.json"
    subprocess.run([PREDSEL, *args, "--json", str(out), "-o", os.devnull, "--force"], check=True,
                   stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return json.loads(out.read_text())


def command_and_module(tmp_path, search, name, arguments, options):
    """The command's JSON for a search of a bundled data set, and the
    module's result of the same search on the frame: (command's, module's)."""
    expected = command_json(tmp_path, search, path_of(name), "--group", DATA_SETS[name], "--quiet", *arguments)
    x, group = split(name)
    return expected, getattr(predsel, search)(x, group, **options)


def rows_of(columns):
    """A dict of columns back as a list of records, numpy values as Python's."""
    keys = list(columns)
    n = len(columns[keys[0]]) if keys else 0
    rows = []
    for i in range(n):
        row = {}
        for k in keys:
            v = columns[k][i]
            row[k] = v.item() if hasattr(v, "item") else v
        rows.append(row)
    return rows


@pytest.fixture
def tmp(tmp_path):
    return tmp_path
