"""The module against the command on the bundled data sets: the same
subsets and the same numbers, to the last bit of what the JSON holds."""

import json

import numpy as np
import pandas as pd
import pytest

import predsel
from conftest import DATA_SETS, command_and_module, command_json, path_of, read, rows_of, split


def assert_same_rows(command_rows, columns):
    """Every record of the command's table, key by key, in order; a key the
    command leaves out of a record is None in the columns."""
    ours = rows_of(columns)
    assert len(ours) == len(command_rows)
    for theirs, mine in zip(command_rows, ours):
        for key in mine:
            assert mine[key] == theirs.get(key), (key, mine, theirs)
        assert set(theirs) <= set(mine)


def assert_same_data(command_data, data):
    for key in ("records_read", "records_used", "group_column", "variables"):
        assert data[key] == command_data[key], key
    assert [g["size"] for g in data["groups"]] == [g["size"] for g in command_data["groups"]]
    assert [str(g["label"]) for g in data["groups"]] == [g["label"] for g in command_data["groups"]]
    assert data["left_out_missing"] == command_data["left_out_missing"]


HITRATE = [
    ("iris", [], {}),
    ("wine", ["--best", "5", "--best-per-size", "2", "--max-size", "4"], {"best": 5, "best_per_size": 2, "max_size": 4}),
    ("wdbc", ["--max-size", "2", "--forced", "worst_area"], {"max_size": 2, "forced": ["worst_area"]}),
    ("pima_train", ["--priors", "proportional"], {"priors": "proportional"}),
    ("pima_train", ["--priors", "0.25,0.75"], {"priors": [0.25, 0.75]}),
]


@pytest.mark.parametrize("name,arguments,options", HITRATE)
def test_hitrate_as_the_command(tmp, name, arguments, options):
    expected, found = command_and_module(tmp, "hitrate", name, arguments, options)
    assert_same_rows(expected["overall"], found["overall"])
    assert_same_rows(expected["by_size"], found["by_size"])
    for key in expected:
        if key not in ("program", "command", "data", "overall", "by_size"):
            assert found[key] == expected[key], key
    assert_same_data(expected["data"], found["data"])


ALLSUBSETS = [
    ("iris", [], {}),
    ("wine", ["--best", "3", "--max-size", "4"], {"best": 3, "max_size": 4}),
    ("wdbc", ["--best", "2", "--max-size", "3"], {"best": 2, "max_size": 3}),
    ("wdbc", ["--best", "2", "--method", "bound", "--forced", "worst_area"],
     {"best": 2, "method": "bound", "forced": ["worst_area"]}),
    ("pima_train", ["--best", "5", "--min-size", "2"], {"best": 5, "min_size": 2}),
]


@pytest.mark.parametrize("name,arguments,options", ALLSUBSETS)
def test_allsubsets_as_the_command(tmp, name, arguments, options):
    expected, found = command_and_module(tmp, "allsubsets", name, arguments, options)
    assert_same_rows(expected["subsets"], found["subsets"])
    for key in expected:
        if key not in ("program", "command", "data", "subsets"):
            assert found[key] == expected[key], key
    assert_same_data(expected["data"], found["data"])
    assert len(pd.DataFrame(found["subsets"])) == len(expected["subsets"])


EXCHANGE = [
    ("iris", ["--exact"], {"exact": True}),
    ("wine", ["--exact"], {"exact": True}),
    ("wdbc", ["--max-size", "12", "--exact"], {"max_size": 12, "exact": True}),
    ("pima_train", ["--min-size", "3", "--max-size", "3"], {"min_size": 3, "max_size": 3}),
    ("wine", ["--order", "proline,flavanoids"], {"order": ["proline", "flavanoids"]}),
]


@pytest.mark.parametrize("name,arguments,options", EXCHANGE)
def test_exchange_as_the_command(tmp, name, arguments, options):
    expected, found = command_and_module(tmp, "exchange", name, arguments, options)
    assert_same_rows(expected["subsets"], found["subsets"])
    if "exact" in expected:
        assert_same_rows(expected["exact"], found["exact"])
    for key in ("error_df", "hypothesis_df", "min_size", "max_size", "end", "left_out"):
        assert found[key] == expected[key], key
    assert_same_data(expected["data"], found["data"])


@pytest.mark.parametrize("name,priors", [("pima_train", "equal"), ("iris", "proportional"),
                                         ("wine", "0.2,0.3,0.5")])
def test_rule_as_the_command(tmp, name, priors):
    model = tmp / "model.json"
    subjects = tmp / "subjects.csv"
    expected = command_json(tmp, "rule", path_of(name), "--group", DATA_SETS[name], "--priors", priors,
                            "--model", str(model), "--subjects", str(subjects))
    x, group = split(name)
    found = predsel.rule(x, group, priors=priors if "," not in priors else [float(v) for v in priors.split(",")])
    for key in expected:
        if key not in ("program", "command", "data"):
            assert found[key] == expected[key], key
    stored = json.loads(model.read_text())
    for key in stored:
        if key not in ("program", "data"):
            assert found["model"][key] == stored[key], key
    assert found["model"]["data"]["checksum"] == stored["data"]["checksum"]
    table = pd.read_csv(subjects, float_precision="round_trip", dtype={"group": str, "assigned": str})
    records = pd.DataFrame(found["records"])
    assert list(records["row"] + 1) == list(table["line"])
    for column in table.columns:
        if column.startswith(("posterior_", "loo_posterior_", "score_")):
            assert np.array_equal(records[column].to_numpy(), table[column].to_numpy(), equal_nan=True), column
    assert [str(a) for a in records["assigned"]] == list(table["assigned"].astype(str))


def test_classify_as_the_command(tmp):
    model = tmp / "model.json"
    command_json(tmp, "rule", path_of("pima_train"), "--group", "type", "--model", str(model))
    out = tmp / "classified.json"
    import subprocess
    from conftest import PREDSEL

    subprocess.run([PREDSEL, "classify", str(model), path_of("pima_test"), "--format", "json", "-o", str(out)],
                   check=True)
    expected = json.loads(out.read_text())
    test = read("pima_test")
    fitted = predsel.rule(*split("pima_train"))
    for given in (str(model), model, fitted["model"]):
        found = predsel.classify(given, test.drop(columns="type"), test["type"])
        assert found["records"]["assigned"] == [r["assigned"] for r in expected["records"]]
        posteriors = np.array([r["posteriors"] for r in expected["records"]])
        for h, label in enumerate(expected["groups"]):
            assert np.array_equal(found["records"]["posterior_" + label], posteriors[:, h])
        assert found["test"]["hits"] == expected["test"]["hits"]
        assert found["test"]["records"] == expected["test"]["records"]
