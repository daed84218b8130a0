"""The Python module against the command on the same data: for each case
the median wall time of the command (the whole process: start, read the
CSV, search, write the report to /dev/null), of the module's call on data
already in memory, and of read_csv and the call together, over seven runs
taken in turn.

    PYTHONPATH=build/default/bindings/python PREDSEL=build/default/bin/predsel \\
        /usr/bin/python3 bench/bindings_bench.py
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import predsel

RUNS = 7
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
COMMAND = os.environ.get("PREDSEL", os.path.join(ROOT, "build", "default", "bin", "predsel"))


def synthetic(path, p, n, seed=20260301):
    """Two groups of n / 2 records, p correlated predictors, the second
    group's means shifted; every double written in full."""
    rng = np.random.default_rng(seed)
    mix = rng.normal(size=(p, p)) / np.sqrt(p)
    x = rng.normal(size=(n, p)) @ mix
    group = np.repeat(["a", "b"], n // 2)
    x[n // 2:] += rng.normal(scale=0.3, size=p)
    frame = pd.DataFrame(x, columns=["v%d" % (j + 1) for j in range(p)])
    frame["group"] = group
    frame.to_csv(path, index=False, float_format="%.17g")


def median_ms(times):
    return statistics.median(times) * 1000


def case(name, path, group, arguments, call):
    frame = pd.read_csv(path, float_precision="round_trip")
    x, labels = frame.drop(columns=group), frame[group]
    command, inside, with_read = [], [], []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([COMMAND, *arguments, path, "--group", group, "-o", os.devnull], check=True,
                       stderr=subprocess.DEVNULL)
        command.append(time.perf_counter() - start)
        start = time.perf_counter()
        call(x, labels)
        inside.append(time.perf_counter() - start)
        start = time.perf_counter()
        f = pd.read_csv(path, float_precision="round_trip")
        call(f.drop(columns=group), f[group])
        with_read.append(time.perf_counter() - start)
    print("%-34s %12.2f %12.2f %14.2f" % (name, median_ms(command), median_ms(inside), median_ms(with_read)))


def main():
    print("machine: %s, %d cores" % (next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                                           if l.startswith("model name")), "?"), os.cpu_count()))
    print("%-34s %12s %12s %14s" % ("case (median ms of %d)" % RUNS, "command", "call", "read + call"))
    iris = os.path.join(ROOT, "examples", "data", "iris.csv")
    with tempfile.TemporaryDirectory() as work:
        p14 = os.path.join(work, "p14.csv")
        synthetic(p14, 14, 1000)
        cases = [
            ("iris allsubsets", iris, "species", ["allsubsets", "--quiet"],
             lambda x, g: predsel.allsubsets(x, g)),
            ("iris exchange --exact", iris, "species", ["exchange", "--exact", "--quiet"],
             lambda x, g: predsel.exchange(x, g, exact=True)),
            ("iris rule", iris, "species", ["rule"], lambda x, g: predsel.rule(x, g)),
            ("p=14 N=1000 allsubsets", p14, "group", ["allsubsets", "--quiet"],
             lambda x, g: predsel.allsubsets(x, g)),
            ("p=14 N=1000 exchange --exact", p14, "group", ["exchange", "--exact", "--quiet"],
             lambda x, g: predsel.exchange(x, g, exact=True)),
        ]
        if hasattr(predsel, "hitrate"):
            cases += [
                ("iris hitrate (2 groups)", iris, "species", ["hitrate", "--groups", "versicolor,virginica",
                                                             "--quiet"],
                 lambda x, g: predsel.hitrate(x, g, groups=["versicolor", "virginica"])),
                ("p=14 N=1000 hitrate", p14, "group", ["hitrate", "--quiet"],
                 lambda x, g: predsel.hitrate(x, g)),
            ]
        for c in cases:
            case(*c)


if __name__ == "__main__":
    sys.exit(main())
