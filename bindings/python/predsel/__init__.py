"""predsel: choosing predictor variables for discriminant analysis.

The searches of the command predsel, called on arrays: each function takes
a 2-D numpy array or a pandas DataFrame of predictors (one row per record)
and the group of each record, with the command's options as keyword
arguments, and returns a dict of plain Python and numpy values whose tables
turn into a DataFrame in one call::

    import pandas as pd, predsel
    iris = pd.read_csv("iris.csv")
    found = predsel.allsubsets(iris.drop(columns="species"), iris["species"], best=3)
    pd.DataFrame(found["subsets"])

The numbers are those of the command on the same data, to the last bit.
Records with a missing value (NaN, or a missing group label) are left out
and counted, as the command leaves out records with a missing field.  A
search runs with the interpreter's lock released, on every core unless
threads= says otherwise; an error is a ValueError with the command's own
message.
"""

import json
import math
import os
import warnings

import numpy as np

from . import _predsel

__all__ = ["hitrate", "allsubsets", "exchange", "rule", "classify", "PredselWarning"]


class PredselWarning(UserWarning):
    """What a search notes about the data (a group of one record, a
    variable that depends on others), as the command's "note:" lines."""


def _is_missing(label):
    if label is None:
        return True
    if isinstance(label, float) and math.isnan(label):
        return True
    try:
        import pandas as pd

        return label is pd.NA or label is pd.NaT
    except ImportError:
        return False


def _label_text(label):
    """A group label as the search's reports name it."""
    if isinstance(label, bytes):
        return label.decode("utf-8", "replace")
    return str(label)


def _values_and_names(x, names):
    """The predictors as a float64 array (read in place where it already is
    one) and their names."""
    try:
        import pandas as pd
    except ImportError:
        pd = None
    if pd is not None and isinstance(x, pd.DataFrame):
        if names is not None:
            raise ValueError("names= goes with an array; a DataFrame's columns name its variables")
        for column, dtype in x.dtypes.items():
            if not (pd.api.types.is_numeric_dtype(dtype) and not pd.api.types.is_bool_dtype(dtype)):
                raise ValueError(
                    "column %r is not numeric (%s): leave it out of the predictors" % (str(column), dtype)
                )
        names = [str(c) for c in x.columns]
        values = x.to_numpy(dtype=np.float64, copy=False)
    else:
        values = np.asarray(x)
        if values.dtype.kind not in "iuf":
            raise ValueError("the values must be numbers, and they are of type %s" % values.dtype)
        values = np.asarray(values, dtype=np.float64)
        if values.ndim != 2:
            raise ValueError("the values must be a 2-D array, one row per record, and this one has %d dimensions"
                             % values.ndim)
        if names is None:
            names = ["x%d" % (j + 1) for j in range(values.shape[1])]
        names = [str(n) for n in names]
    if values.ndim != 2:
        raise ValueError("the values must be a 2-D table, one row per record")
    if len(names) != values.shape[1]:
        raise ValueError("names= gives %d names for %d columns" % (len(names), values.shape[1]))
    if len(set(names)) != len(names):
        seen = set()
        twice = next(n for n in names if n in seen or seen.add(n))
        raise ValueError("the variable name %r is given twice" % twice)
    return values, names


def _group_column_name(group, x):
    name = getattr(group, "name", None)
    if name is not None and not isinstance(group, np.ndarray):
        return str(name)
    return "group"


class _Data:
    """The records a search takes: the complete ones, their groups and what
    was left out."""

    def __init__(self, x, group, names=None, groups=None):
        values, self.variables = _values_and_names(x, names)
        self.group_column = _group_column_name(group, x)
        labels = list(group.tolist() if hasattr(group, "tolist") else group)
        n = values.shape[0]
        if len(labels) != n:
            raise ValueError(
                "the groups are %d labels for %d records: give one label per record" % (len(labels), n)
            )
        label_missing = np.fromiter((_is_missing(v) for v in labels), dtype=bool, count=n)
        value_missing = np.isnan(values)
        missing = label_missing | value_missing.any(axis=1)
        # Each record left out is counted once, by its first missing value:
        # the group label, then the variables in order.
        by_column = {}
        if label_missing.any():
            by_column[self.group_column] = int(label_missing.sum())
        first = np.where(label_missing, -1, np.argmax(value_missing, axis=1))
        for j in range(len(self.variables)):
            count = int(np.sum(missing & ~label_missing & (first == j)))
            if count:
                by_column[self.variables[j]] = count
        order = []  # labels in order of first appearance (or as groups= gives them)
        index = {}
        if groups is not None:
            for g in groups:
                if _is_missing(g):
                    raise ValueError("groups= holds a missing label")
                if g in index:
                    raise ValueError("groups=: %r is named twice" % (g,))
                index[g] = len(order)
                order.append(g)
        codes = np.full(n, -1, dtype=np.int32)
        other = {}
        for i, (label, m) in enumerate(zip(labels, missing)):
            if label_missing[i]:
                continue
            if label not in index:
                if groups is not None:
                    if not m:
                        other[label] = other.get(label, 0) + 1
                    continue
                if m:
                    continue
                index[label] = len(order)
                order.append(label)
            if not m:
                codes[i] = index[label]
        kept = codes >= 0
        sizes = np.bincount(codes[kept], minlength=len(order)) if kept.any() else np.zeros(len(order), int)
        if groups is not None:
            for g, size in zip(order, sizes):
                if size == 0:
                    raise ValueError("group %r has no complete record" % (_label_text(g),))
        if not kept.any():
            raise ValueError("no record is complete: every one has a missing value or a group not kept")
        self.labels = order
        self.records_read = n
        self.left_out_missing = int(missing.sum())
        self.missing_by_column = by_column
        self.left_out_other_groups = {_label_text(k): v for k, v in other.items()}
        rows = np.flatnonzero(kept)
        if rows.size == n:
            self.values = values  # read where it lies: no copy
        else:
            self.values = values[rows]  # the complete records, copied once
        self.codes = codes[rows]
        self.rows = rows + 1
        self.sizes = [int(s) for s in sizes]

    def arguments(self):
        return (self.values, self.codes, [_label_text(g) for g in self.labels], self.variables, self.rows,
                "the data", self.group_column)

    def summary(self):
        return {
            "records_read": self.records_read,
            "records_used": int(self.codes.size),
            "left_out_missing": {"records": self.left_out_missing, "by_column": dict(self.missing_by_column)},
            "left_out_other_groups": dict(self.left_out_other_groups),
            "group_column": self.group_column,
            "groups": [{"label": g, "size": s} for g, s in zip(self.labels, self.sizes)],
            "variables": list(self.variables),
        }


def _columns(rows, keys=None):
    """A list of records (dicts) as a dict of equal-length columns: numpy
    arrays where every value is a number, lists otherwise."""
    if keys is None:
        keys = []
        for row in rows:
            for k in row:
                if k not in keys:
                    keys.append(k)
    out = {}
    for k in keys:
        column = [row.get(k) for row in rows]
        if column and all(isinstance(v, bool) for v in column):
            out[k] = np.array(column, dtype=bool)
        elif column and all(isinstance(v, int) and not isinstance(v, bool) for v in column):
            out[k] = np.array(column, dtype=np.int64)
        elif column and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in column):
            out[k] = np.array(column, dtype=np.float64)
        else:
            out[k] = column
    return out


def _warn(notices):
    for notice in notices:
        warnings.warn(notice, PredselWarning, stacklevel=3)


def _threads(threads):
    if threads is None:
        return 0
    threads = int(threads)
    if threads < 1 or threads > 4096:
        raise ValueError("threads= must be from 1 to 4096 (or None for every core)")
    return threads


def _size(value, name):
    if value is None:
        return 0
    value = int(value)
    if value < 1:
        raise ValueError("%s= must be 1 or more" % name)
    return value


def _names(value):
    if value is None:
        return []
    if isinstance(value, str):
        return [value]
    return [str(v) for v in value]


def _hit_rate_priors(priors):
    if priors is None:
        return ""
    if isinstance(priors, str):
        return priors
    return ",".join(repr(float(v)) for v in priors)


# The largest validation asked for, as the command takes it: a fold per
# record of a large file, or repeats enough for any rate.
_MOST_FOLDS = 1000000
_MOST_REPEATS = 1000


def _whole(text):
    return text.isdigit() and text.isascii()


def _folds_and_repeats(validate):
    """validate= as (K, R): None for none, K, (K, R), or "K" or "KxR"."""
    if validate is None:
        return None
    if isinstance(validate, bool):
        raise ValueError("validate=%r is not K or KxR, K folds and R repeats, such as 10 or 10x5" % (validate,))
    if isinstance(validate, (int, np.integer)):
        folds, repeats = int(validate), 1
    elif isinstance(validate, tuple) and len(validate) == 2 and all(
            isinstance(v, (int, np.integer)) and not isinstance(v, bool) for v in validate):
        folds, repeats = int(validate[0]), int(validate[1])
    elif isinstance(validate, str):
        parts = validate.split("x", 1)
        if not all(_whole(p) for p in parts):
            raise ValueError("validate=%r is not K or KxR, K folds and R repeats, such as 10 or 10x5" % validate)
        folds, repeats = int(parts[0]), int(parts[1]) if len(parts) == 2 else 1
    else:
        raise ValueError("validate=%r is not K or KxR, K folds and R repeats, such as 10 or 10x5 or (10, 5)"
                         % (validate,))
    if folds < 2 or folds > _MOST_FOLDS:
        raise ValueError("validate=%r: the folds are from 2 to %d" % (validate, _MOST_FOLDS))
    if repeats < 1 or repeats > _MOST_REPEATS:
        raise ValueError("validate=%r: the repeats are from 1 to %d" % (validate, _MOST_REPEATS))
    return folds, repeats


def _validation_arguments(validate, seed):
    """The folds, repeats and seed the module takes: 0 folds for none."""
    asked = _folds_and_repeats(validate)
    if seed is not None:
        if asked is None:
            raise ValueError("seed= deals the folds of validate=, which is not given")
        if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)) or not 0 <= seed <= 4294967295:
            raise ValueError("seed=%r is not a whole number from 0 to 4294967295" % (seed,))
    if asked is None:
        return 0, 1, 1
    return asked[0], asked[1], 1 if seed is None else int(seed)


def _not_none(value):
    return math.nan if value is None else value


def _validation(doc):
    """The command's validation object as columns per size and what the
    sizes share."""
    v = doc["validation"]
    sizes = v["sizes"]
    total = v["folds"] * v["repeats"]
    columns = {
        "size": np.array([e["size"] for e in sizes], dtype=np.int64),
        "variables": [e["variables"] for e in sizes],
        "apparent": np.array([_not_none(e["apparent_percent"]) for e in sizes], dtype=np.float64),
        "validated": np.array([_not_none(e["validated_percent"]) for e in sizes], dtype=np.float64),
        "std_error": np.array([_not_none(e["standard_error"]) for e in sizes], dtype=np.float64),
        "hits": np.array([e["hits"] for e in sizes], dtype=np.int64),
        "classified": np.array([e["classified"] for e in sizes], dtype=np.int64),
        "folds_without_rate": np.array([e["folds_without_rate"] for e in sizes], dtype=np.int64),
        "same_subset": np.array([e["same_subset_folds"] for e in sizes], dtype=np.int64),
        "folds": np.full(len(sizes), total, dtype=np.int64),
    }
    out = {"sizes": columns, "best_size": v["best_size"], "one_se_size": v["one_standard_error_size"]}
    for key in ("folds", "repeats", "seed", "chosen_by", "priors"):
        out[key] = v[key]
    out["choices"] = _columns(v["choices"], ["repeat", "fold", "size", "variables", "held_out", "hits"])
    return out


def hitrate(x, group, *, names=None, groups=None, forced=None, priors=None, best=10, best_per_size=5,
            max_size=None, threads=None, validate=None, seed=None):
    """The leave-one-out hit rate of every subset under the linear
    discriminant rule, as predsel hitrate ranks them: the best `best`
    subsets overall and the best `best_per_size` of each size, for any
    number of groups.  priors is None or "equal", "proportional", or one
    value per group.

    Returns a dict: "overall" and "by_size" (columns rank, size,
    variables, hits (one count per group), total, percent), "priors" (as
    the search used them), "cut" (two groups: a subject goes to the first
    group when its discriminant score exceeds it), "forced", "max_size",
    "best", "best_per_size", "subsets_evaluated", "subsets_left_out",
    "settings" and "data".

    validate=10, "10x5" or (10, 5) validates the selection in K folds, R
    times, each repeat with its own folds dealt from seed= (default 1), as
    predsel hitrate --validate: each fold's best subset of each size chosen
    again by leave-one-out hits on the other folds' records, its rule
    fitted there and the fold classified by it.  The result then holds
    "validation" (see allsubsets())."""
    folds, repeats, seed = _validation_arguments(validate, seed)
    data = _Data(x, group, names, groups)
    settings = {"forced": _names(forced), "priors": priors if priors is None or isinstance(priors, str)
                else [float(v) for v in priors], "best": _size(best, "best"),
                "best_per_size": _size(best_per_size, "best_per_size"), "max_size": _size(max_size, "max_size"),
                "threads": _threads(threads)}
    if folds:
        settings.update(validate=(folds, repeats), seed=seed)
    answer = _predsel.hitrate(*data.arguments(), settings["forced"], _hit_rate_priors(priors), settings["best"],
                              settings["best_per_size"], settings["max_size"], settings["threads"], folds, repeats,
                              seed)
    _warn(answer["notices"])
    doc = json.loads(answer["json"])
    doc.pop("program", None)
    doc.pop("command", None)
    keys = ["rank", "size", "variables", "hits", "total", "percent"]
    doc["overall"] = _columns(doc["overall"], keys)
    doc["by_size"] = _columns(doc["by_size"], keys)
    if "validation" in doc:
        doc["validation"] = _validation(doc)
    doc["settings"] = settings
    doc["data"] = data.summary()
    return doc


def allsubsets(x, group, *, names=None, groups=None, best=10, min_size=1, max_size=None, forced=None,
               method="auto", threads=None, validate=None, seed=None, priors=None):
    """Wilks' lambda (the U ratio) of all subsets: the best `best` of each
    size, as predsel allsubsets lists them.

    Returns a dict: "subsets" (columns rank, size, variables, u_ratio, one
    row per listed subset), "dependent_sets", "method" and the counts of
    the search, "settings" (the options as used) and "data" (the records
    used and left out, the groups).

    validate=10, "10x5" or (10, 5) validates the selection in K folds, R
    times, each repeat with its own folds dealt from seed= (default 1), as
    predsel allsubsets --validate: each fold's subset of smallest lambda of
    each size chosen again by the search's own method on the other folds'
    records, the linear rule of priors= ("equal" by default,
    "proportional", or one value per group) fitted there and the fold
    classified by it.  The result then holds "validation": "sizes"
    (columns size, variables (the subset chosen on every record),
    apparent (its leave-one-out hit rate, percent), validated (the hit
    rate on the held-out records, percent), std_error (fold to fold),
    hits, classified, folds_without_rate, same_subset (the folds that
    chose the subset chosen on every record), folds (of every repeat));
    "best_size", "one_se_size" (the smallest size within a standard error
    of the best; None where no size has a rate), "folds", "repeats",
    "seed", "chosen_by", "priors" and "choices" (each fold's subset of
    each size)."""
    folds, repeats, seed = _validation_arguments(validate, seed)
    if priors is not None and not folds:
        raise ValueError("priors= are those of the rule validate= fits, which is not given")
    data = _Data(x, group, names, groups)
    best = _size(best, "best")
    settings = {"best": best, "min_size": _size(min_size, "min_size"), "max_size": _size(max_size, "max_size"),
                "forced": _names(forced), "method": str(method), "threads": _threads(threads)}
    if folds:
        settings.update(validate=(folds, repeats), seed=seed,
                        priors=priors if priors is None or isinstance(priors, str) else [float(v) for v in priors])
    answer = _predsel.allsubsets(*data.arguments(), settings["best"], settings["min_size"], settings["max_size"],
                                 settings["forced"], settings["method"], settings["threads"], folds, repeats, seed,
                                 "" if priors is None else _priors(priors, len(data.labels)))
    _warn(answer["notices"])
    doc = json.loads(answer["json"])
    doc["subsets"] = _columns(doc["subsets"], ["table", "rank", "size", "variables", "u_ratio"])
    if "validation" in doc:
        doc["validation"] = _validation(doc)
    doc["settings"] = settings
    doc["data"] = data.summary()
    return doc


def exchange(x, group, *, names=None, groups=None, min_size=1, max_size=None, order=None, exact=False,
             threads=None):
    """The exchange search for the best subset of each size by Wilks'
    lambda, with the F ratio for entering the next variable, as predsel
    exchange reports it; with exact=True also the exact best subset of
    each size, by branch and bound.

    Returns a dict: "subsets" (one row per subset found: size, variables,
    lambda, f_ratio, p_value, ...), "exact" (with exact=True), "end",
    "left_out", "error_df", "hypothesis_df", "settings" and "data"."""
    data = _Data(x, group, names, groups)
    settings = {"min_size": _size(min_size, "min_size"), "max_size": _size(max_size, "max_size"),
                "order": _names(order), "exact": bool(exact), "threads": _threads(threads)}
    answer = _predsel.exchange(*data.arguments(), settings["min_size"], settings["max_size"], settings["order"],
                               settings["exact"], settings["threads"])
    _warn(answer["notices"])
    doc = json.loads(answer["json"])
    if "stopped" in doc:
        raise ValueError(doc["stopped"].strip())
    doc["subsets"] = _columns(doc["subsets"])
    if "exact" in doc:
        doc["exact"] = _columns(doc["exact"], ["size", "variables", "lambda", "found_by_exchange"])
    doc["settings"] = settings
    doc["data"] = data.summary()
    return doc


def _priors(priors, count):
    if isinstance(priors, str):
        return priors
    values = [float(v) for v in priors]
    return ",".join(repr(v) for v in values)


def rule(x, group, *, names=None, groups=None, priors="equal"):
    """The linear discriminant rule of every predictor, as predsel rule
    fits it: the classification and canonical functions, the two
    classification tables, and each record's assigned group, posteriors
    (by the rule, and by the rule fitted without the record) and canonical
    scores.  priors is "equal", "proportional" or one value per group.

    Returns a dict with the keys of the command's JSON document
    ("priors", "means", "covariance", "classification_functions",
    "canonical", "resubstitution", "leave_one_out"), "records" (columns
    row, group, assigned, posterior_<group>..., loo_assigned,
    loo_posterior_<group>..., score_<k>...), "model" (the rule for
    classify(), as predsel rule --model writes it), "settings" and
    "data"."""
    data = _Data(x, group, names, groups)
    settings = {"priors": priors if isinstance(priors, str) else [float(v) for v in priors]}
    answer = _predsel.rule(*data.arguments(), _priors(priors, len(data.labels)))
    doc = json.loads(answer["json"])
    doc.pop("program", None)
    doc.pop("command", None)
    doc["model"] = json.loads(answer["model"])
    labels = data.labels
    records = {"row": data.rows.astype(np.int64), "group": [labels[c] for c in data.codes],
               "assigned": [labels[c] for c in answer["assigned"]]}
    for h, label in enumerate(labels):
        records["posterior_%s" % _label_text(label)] = answer["posteriors"][:, h]
    records["loo_assigned"] = [labels[c] if c >= 0 else None for c in answer["assigned_without"]]
    without = answer["assigned_without"] >= 0
    for h, label in enumerate(labels):
        records["loo_posterior_%s" % _label_text(label)] = np.where(without, answer["posteriors_without"][:, h],
                                                                    np.nan)
    for k in range(answer["scores"].shape[1]):
        records["score_%d" % (k + 1)] = answer["scores"][:, k]
    doc["records"] = records
    doc["settings"] = settings
    doc["data"] = data.summary()
    return doc


def _model_text(model):
    if isinstance(model, dict):
        return json.dumps(model), "the model"
    if isinstance(model, (str, bytes, os.PathLike)):
        path = os.fsdecode(model)
        try:
            with open(path, "rb") as f:
                return f.read().decode("utf-8", "replace"), path
        except OSError as e:
            raise ValueError("%s: cannot be read (%s)" % (path, e.strerror)) from None
    raise ValueError("the model must be a dict as rule() returns it in [\"model\"], or the path of a JSON file "
                     "written by predsel rule --model")


def classify(model, x, group=None, *, names=None):
    """New records classified by a rule: `model` is the dict rule() returns
    in ["model"], or the path of a JSON file written by predsel rule
    --model.  A DataFrame's columns are found by the rule's predictor
    names; an array's columns are the predictors in the rule's order.

    Returns a dict: "records" (columns row, assigned, posterior_<group>...,
    and group when `group` is given), "groups", "left_out_missing", and
    with `group` "test" (hits, records, percent of the records of the
    rule's groups)."""
    text, source = _model_text(model)
    info = _predsel.model_info(text, source)
    variables = info["variables"]
    try:
        import pandas as pd
    except ImportError:
        pd = None
    if pd is not None and isinstance(x, pd.DataFrame):
        absent = [v for v in variables if v not in [str(c) for c in x.columns]]
        if absent:
            raise ValueError("the data have no column %r, a predictor of the rule" % absent[0])
        x = x[[c for v in variables for c in x.columns if str(c) == v]]
        values = x.to_numpy(dtype=np.float64)
    else:
        values = np.asarray(x, dtype=np.float64)
        if values.ndim != 2 or values.shape[1] != len(variables):
            raise ValueError("the values must be a 2-D array of the rule's %d predictors (%s), in that order"
                             % (len(variables), ", ".join(variables)))
    n = values.shape[0]
    labels = None
    if group is not None:
        labels = list(group.tolist() if hasattr(group, "tolist") else group)
        if len(labels) != n:
            raise ValueError("the groups are %d labels for %d records: give one label per record"
                             % (len(labels), n))
    complete = ~np.isnan(values).any(axis=1)
    rows = np.flatnonzero(complete)
    if rows.size == 0:
        raise ValueError("every record has a missing value of a predictor of the rule")
    answer = _predsel.classify(text, source, np.ascontiguousarray(values[rows]))
    groups = answer["groups"]
    records = {"row": (rows + 1).astype(np.int64)}
    if labels is not None:
        records["group"] = [labels[i] for i in rows]
    records["assigned"] = [groups[c] for c in answer["assigned"]]
    for h, label in enumerate(groups):
        records["posterior_%s" % label] = answer["posteriors"][:, h]
    out = {"records": records, "groups": list(groups), "records_read": n, "left_out_missing": int(n - rows.size)}
    if labels is not None:
        known = [(_label_text(labels[i]), a) for i, a in zip(rows, records["assigned"])
                 if not _is_missing(labels[i]) and _label_text(labels[i]) in groups]
        hits = sum(1 for g, a in known if g == a)
        out["test"] = {"hits": hits, "records": len(known),
                       "percent": 100.0 * hits / len(known) if known else None}
    return out
