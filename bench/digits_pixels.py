#!/usr/bin/env python3
"""The handwritten digits (8 x 8 pixels, 1797 images of ten digits) as a
CSV of their 20 pixels of largest variance, from the copy Debian's
python3-sklearn ships (nothing is downloaded): digits_pixels.py OUT.csv.
Exits 1 when that copy is not installed."""
import csv
import gzip
import math
import sys

SOURCE = "/usr/lib/python3/dist-packages/sklearn/datasets/data/digits.csv.gz"

try:
    with gzip.open(SOURCE, "rt") as f:
        rows = [[float(x) for x in line] for line in csv.reader(f) if line]
except FileNotFoundError:
    sys.exit(1)
n = len(rows)
variance = []
for j in range(64):
    mean = math.fsum(r[j] for r in rows) / n
    variance.append(math.fsum((r[j] - mean) ** 2 for r in rows) / n)
chosen = sorted(sorted(range(64), key=lambda j: (-variance[j], j))[:20])
with open(sys.argv[1], "w") as out:
    out.write("group," + ",".join(f"px{j}" for j in chosen) + "\n")
    for r in rows:
        out.write(str(int(r[64])) + "," + ",".join(str(int(r[j])) for j in chosen) + "\n")
