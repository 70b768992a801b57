"""Reads a recording and its copy in a BIDS dataset with MNE-Python and
checks that they give the same channels, rate and data, and that the
dataset's channels table names the channels MNE reads, in its order.

usage: mne_compare.py ORIGINAL.bdf COPY.bdf COPY_channels.tsv
"""
import csv
import sys
import warnings

import mne
import numpy as np


def read(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return mne.io.read_raw_bdf(path, preload=True, verbose="ERROR")


def main():
    original, copy, channels = sys.argv[1:4]
    a = read(original)
    b = read(copy)
    problems = []
    if a.ch_names != b.ch_names:
        problems.append(f"channel names differ: {a.ch_names} / {b.ch_names}")
    if a.info["sfreq"] != b.info["sfreq"]:
        problems.append(f"rates differ: {a.info['sfreq']} / {b.info['sfreq']}")
    x, y = a.get_data(), b.get_data()
    if x.shape != y.shape or not np.array_equal(x, y):
        problems.append(f"data differ: shapes {x.shape} / {y.shape}")
    with open(channels, newline="", encoding="utf-8") as table:
        names = [row["name"] for row in csv.DictReader(table, delimiter="\t")]
    if names != b.ch_names:
        problems.append(f"channels.tsv names {names}, MNE reads {b.ch_names}")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(b.ch_names)} channels, {x.shape[1]} samples at {b.info['sfreq']} Hz: identical")
    return 0


if __name__ == "__main__":
    sys.exit(main())
