"""validate= and seed= against the command's --validate and --seed: the
same folds, the same choices and the same rates, to the last bit of what
the JSON holds, on any number of threads; and the command's refusals."""

import math

import numpy as np
import pytest

import predsel
from conftest import command_and_module, split


def same_number(ours, theirs):
    if theirs is None:
        return math.isnan(ours)
    return ours == theirs


def assert_same_validation(expected, found):
    sizes = expected["sizes"]
    columns = found["sizes"]
    assert len(columns["size"]) == len(sizes)
    for k, e in enumerate(sizes):
        assert columns["size"][k] == e["size"]
        assert columns["variables"][k] == e["variables"]
        for ours, theirs in (("apparent", "apparent_percent"), ("validated", "validated_percent"),
                             ("std_error", "standard_error")):
            assert same_number(columns[ours][k], e[theirs]), (ours, k)
        for ours, theirs in (("hits", "hits"), ("classified", "classified"),
                             ("folds_without_rate", "folds_without_rate"), ("same_subset", "same_subset_folds")):
            assert columns[ours][k] == e[theirs], (ours, k)
        assert columns["folds"][k] == expected["folds"] * expected["repeats"]
    assert found["best_size"] == expected["best_size"]
    assert found["one_se_size"] == expected["one_standard_error_size"]
    for key in ("folds", "repeats", "seed", "chosen_by", "priors"):
        assert found[key] == expected[key], key
    choices = found["choices"]
    assert len(choices["fold"]) == len(expected["choices"])
    for k, e in enumerate(expected["choices"]):
        for key in ("repeat", "fold", "size", "variables", "held_out", "hits"):
            assert choices[key][k] == e[key], (key, k)


HITRATE = [
    ("iris", ["--validate", "5x2"], {"validate": "5x2"}),
    ("wine", ["--validate", "4", "--seed", "7", "--max-size", "3", "--best-per-size", "1"],
     {"validate": 4, "seed": 7, "max_size": 3, "best_per_size": 1}),
    ("pima_train", ["--validate", "3x2", "--priors", "proportional", "--max-size", "3"],
     {"validate": (3, 2), "priors": "proportional", "max_size": 3}),
]


@pytest.mark.parametrize("name,arguments,options", HITRATE)
def test_hitrate_validation_as_the_command(tmp, name, arguments, options):
    expected, found = command_and_module(tmp, "hitrate", name, arguments, options)
    assert_same_validation(expected["validation"], found["validation"])


ALLSUBSETS = [
    ("iris", ["--validate", "5x2"], {"validate": "5x2"}),
    ("wine", ["--validate", "4", "--seed", "11", "--max-size", "4", "--priors", "proportional"],
     {"validate": 4, "seed": 11, "max_size": 4, "priors": "proportional"}),
    ("wdbc", ["--validate", "3", "--method", "bound", "--max-size", "3", "--forced", "worst_area"],
     {"validate": 3, "method": "bound", "max_size": 3, "forced": ["worst_area"]}),
    ("pima_train", ["--validate", "5x3", "--priors", "0.3,0.7"], {"validate": "5x3", "priors": [0.3, 0.7]}),
]


@pytest.mark.parametrize("name,arguments,options", ALLSUBSETS)
def test_allsubsets_validation_as_the_command(tmp, name, arguments, options):
    expected, found = command_and_module(tmp, "allsubsets", name, arguments, options)
    assert_same_validation(expected["validation"], found["validation"])


def test_the_validation_is_the_same_on_one_and_eight_threads():
    x, group = split("wine")
    for search, options in ((predsel.hitrate, {"max_size": 3}), (predsel.allsubsets, {"max_size": 5})):
        one = search(x, group, validate="4x2", seed=3, threads=1, **options)["validation"]
        eight = search(x, group, validate="4x2", seed=3, threads=8, **options)["validation"]
        for table in ("sizes", "choices"):
            for key, column in one[table].items():
                if isinstance(column, np.ndarray):
                    np.testing.assert_array_equal(column, eight[table][key])
                else:
                    assert column == eight[table][key], key
        assert (one["best_size"], one["one_se_size"]) == (eight["best_size"], eight["one_se_size"])


def test_no_validation_without_validate():
    x, group = split("iris")
    assert "validation" not in predsel.hitrate(x, group)
    assert "validation" not in predsel.allsubsets(x, group)


TINY_X = np.array([[1.0, 2.0], [2.0, 1.0], [3.0, 5.0], [4.0, 3.0], [8.0, 9.0], [9.0, 7.0], [7.0, 8.0]])
TINY_GROUP = ["a", "a", "a", "a", "b", "b", "b"]

REFUSALS = [
    ({"validate": 1}, "the folds are from 2 to 1000000"),
    ({"validate": "10x0"}, "the repeats are from 1 to 1000"),
    ({"validate": "ten"}, "is not K or KxR, K folds and R repeats, such as 10 or 10x5"),
    ({"validate": "5x"}, "is not K or KxR"),
    ({"validate": "-5"}, "is not K or KxR"),
    ({"validate": 2.5}, "is not K or KxR"),
    ({"seed": 3}, "seed= deals the folds of validate=, which is not given"),
    ({"validate": 2, "seed": -1}, "is not a whole number from 0 to 4294967295"),
    ({"validate": 4}, "--validate 4: group 'b' has 3 records, fewer than the folds; each fold needs one of each group"),
]


@pytest.mark.parametrize("options,message", REFUSALS)
@pytest.mark.parametrize("search", [predsel.hitrate, predsel.allsubsets])
def test_refusals_are_the_commands(search, options, message):
    with pytest.raises(ValueError) as refused:
        search(TINY_X, TINY_GROUP, **options)
    assert message in str(refused.value)


def test_hitrate_refuses_folds_that_leave_a_training_group_of_one():
    with pytest.raises(ValueError, match="some fold's training records would hold 1 of them; the hit rate needs two"):
        predsel.hitrate(TINY_X, TINY_GROUP, validate=2)


def test_allsubsets_takes_priors_only_with_validate():
    with pytest.raises(ValueError, match=r"priors= are those of the rule validate= fits, which is not given"):
        predsel.allsubsets(TINY_X, TINY_GROUP, priors="proportional")
