"""What the functions take and refuse: arrays in any layout, labels of any
hashable kind, missing values left out and counted, the command's errors
as ValueError, the same results on any number of threads, and the lock
released while a search runs."""

import threading

import numpy as np
import pandas as pd
import pytest

import predsel
from conftest import read, rows_of, split


def iris():
    return split("iris")


def test_array_layouts_and_names_give_the_frame_results():
    x, group = iris()
    expected = predsel.allsubsets(x, group)["subsets"]
    values = x.to_numpy()
    for layout in (np.ascontiguousarray(values), np.asfortranarray(values), np.repeat(values, 2, axis=0)[::2],
                   np.hstack([values, values])[:, :4], np.asfortranarray(np.hstack([values, values]))[:, 4:]):
        found = predsel.allsubsets(layout, group.to_numpy(), names=list(x.columns))["subsets"]
        assert rows_of(found) == rows_of(expected)
    unnamed = predsel.allsubsets(values.astype(np.float32).astype(np.float64), list(group))
    assert unnamed["data"]["variables"] == ["x1", "x2", "x3", "x4"]
    assert unnamed["data"]["group_column"] == "group"


def test_labels_of_any_hashable_kind_in_order_of_first_appearance_or_as_groups_gives():
    x, group = iris()
    as_numbers = group.map({"setosa": 7, "versicolor": (1, 2), "virginica": frozenset({"v"})})
    found = predsel.allsubsets(x, as_numbers, best=1)
    assert [g["label"] for g in found["data"]["groups"]] == [7, (1, 2), frozenset({"v"})]
    reference = predsel.allsubsets(x, group, best=1)
    assert rows_of(found["subsets"]) == rows_of(reference["subsets"])
    two = predsel.allsubsets(x, group, best=1, groups=["virginica", "versicolor"])
    assert [g["label"] for g in two["data"]["groups"]] == ["virginica", "versicolor"]
    assert two["data"]["left_out_other_groups"] == {"setosa": 50}
    assert two["data"]["records_used"] == 100


def test_missing_values_left_out_listwise_and_counted():
    x, group = iris()
    x = x.copy()
    group = group.copy()
    x.iloc[3, 1] = np.nan
    x.iloc[3, 2] = np.nan  # one record, counted by its first missing value
    x.iloc[10, 3] = np.nan
    group.iloc[20] = None
    found = predsel.exchange(x, group, exact=True)
    assert found["data"]["records_used"] == 147
    assert found["data"]["left_out_missing"] == {
        "records": 3, "by_column": {"species": 1, "sepal_width": 1, "petal_width": 1}}
    keep = [i for i in range(150) if i not in (3, 10, 20)]
    complete = predsel.exchange(x.iloc[keep].reset_index(drop=True), group.iloc[keep].reset_index(drop=True),
                                exact=True)
    assert rows_of(found["subsets"]) == rows_of(complete["subsets"])
    assert rows_of(found["exact"]) == rows_of(complete["exact"])


@pytest.mark.parametrize("call,message", [
    (lambda x, g: predsel.allsubsets(x, ["a"] * len(g)), "Wilks' lambda needs at least two groups"),
    (lambda x, g: predsel.exchange(x, ["a"] * len(g)), "Wilks' lambda needs at least two groups"),
    (lambda x, g: predsel.rule(x, ["a"] * len(g)), "the rule needs two groups or more"),
    (lambda x, g: predsel.hitrate(x, ["a"] * len(g)), "the hit rate needs two groups or more, and 'group' has 1"),
    (lambda x, g: predsel.hitrate(x, list(g[:-1]) + ["b"]), "group 'b' has 1 record; the hit rate needs at least two"),
    (lambda x, g: predsel.hitrate(x, g[:-1]), "the groups are 149 labels for 150 records"),
    (lambda x, g: predsel.hitrate(x, g, priors=[0.5, 0.5]), "--priors: '0.5,0.5' is not 'equal', 'proportional' or 3"),
    (lambda x, g: predsel.hitrate(x, g, forced=["petal_area"]), "--forced: 'petal_area' is not one of the predictors"),
    (lambda x, g: predsel.allsubsets(x, g[:-1]), "the groups are 149 labels for 150 records"),
    (lambda x, g: predsel.rule(x, list(g) + ["setosa"]), "the groups are 151 labels for 150 records"),
    (lambda x, g: predsel.allsubsets(x, g, forced=["petal_area"]),
     "--forced: 'petal_area' is not one of the predictors"),
    (lambda x, g: predsel.allsubsets(x, g, method="guess"), "--method: guess is none of"),
    (lambda x, g: predsel.exchange(x, g, min_size=4), "--min-size 4: the largest size searched is 3"),
    (lambda x, g: predsel.allsubsets(x.assign(species=g), g), "column 'species' is not numeric"),
    (lambda x, g: predsel.allsubsets(np.full((150, 4), np.nan), g), "no record is complete"),
    (lambda x, g: predsel.exchange(np.where(np.arange(150)[:, None] == 0, np.inf, x), g),
     "the values of 'x1' are too large: their squares exceed the range of the computation"),
    (lambda x, g: predsel.rule(x, g, priors="even"), "priors"),
    (lambda x, g: predsel.allsubsets(x, g, threads=0), "threads= must be from 1 to 4096"),
])
def test_errors_are_value_errors_with_the_commands_message(call, message):
    x, group = iris()
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        call(x, group)


def test_too_many_variables():
    rng = np.random.default_rng(1)
    x = rng.normal(size=(200, 65))
    group = np.repeat([0, 1], 100)
    with pytest.raises(ValueError, match="at most 64 predictors, and 65 are chosen"):
        predsel.allsubsets(x, group)
    with pytest.raises(ValueError, match="--exact: at most 64 variables, and 65 are given"):
        predsel.exchange(x, group, exact=True)
    with pytest.raises(ValueError, match="the rule takes at most 200 predictors, and 201 are chosen"):
        predsel.rule(rng.normal(size=(300, 201)), np.repeat([0, 1], 150))


def test_notices_are_warnings():
    x, group = iris()
    group = group.copy()
    group.iloc[0] = "setosa?"
    with pytest.warns(predsel.PredselWarning, match="group 'setosa\\?' has a single record \\(row 1\\)"):
        predsel.allsubsets(x, group, best=1)


@pytest.mark.parametrize("name", ["wine", "wdbc"])
def test_the_same_results_on_1_2_and_8_threads(name):
    x, group = split(name)
    runs = [(predsel.hitrate(x, group, best=5, max_size=3, threads=t),
             predsel.allsubsets(x, group, best=3, max_size=4, threads=t),
             predsel.allsubsets(x, group, best=3, method="bound", threads=t),
             predsel.exchange(x, group, exact=True, max_size=10, threads=t)) for t in (1, 2, 8)]
    for run in runs[1:]:
        for mine, first in zip(run, runs[0]):
            table = "overall" if "overall" in mine else "subsets"
            assert rows_of(mine[table]) == rows_of(first[table])
    assert rows_of(runs[1][3]["exact"]) == rows_of(runs[0][3]["exact"])
    assert rows_of(runs[2][0]["by_size"]) == rows_of(runs[0][0]["by_size"])


def test_a_search_lets_other_threads_run():
    x, group = split("wdbc")
    done = threading.Event()
    ticks = []

    def search():
        predsel.allsubsets(x, group, best=1, max_size=8, method="exhaustive", threads=1)
        done.set()

    worker = threading.Thread(target=search)
    worker.start()
    while not done.is_set():
        ticks.append(1)
        done.wait(0.001)
    worker.join()
    # With the lock held through the search, this thread could not have
    # counted while it ran.
    assert len(ticks) > 5


def test_results_turn_into_data_frames():
    x, group = iris()
    for found, table in ((predsel.hitrate(x, group), "overall"), (predsel.hitrate(x, group), "by_size"),
                         (predsel.allsubsets(x, group), "subsets"), (predsel.exchange(x, group), "subsets"),
                         (predsel.rule(x, group), "records")):
        frame = pd.DataFrame(found[table])
        assert len(frame) > 0
    fitted = predsel.rule(x, group)
    classified = predsel.classify(fitted["model"], x.to_numpy(), group)
    assert classified["test"]["hits"] == fitted["resubstitution"]["hits"]
    assert len(pd.DataFrame(classified["records"])) == 150
