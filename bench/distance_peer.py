#!/usr/bin/python3
"""scipy's pdist on the benchmark's problem: N = 2000 observations of M = 64 variables,
uniform on [0, 1), Bray-Curtis and Canberra, one thread. Prints the median of five timed
runs of each as "<measure> <seconds>"; exits with 1 when scipy is missing."""
import os
import statistics
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
try:
    import numpy as np
    from scipy.spatial.distance import pdist
except ImportError:
    sys.exit(1)

x = np.random.default_rng(20240611).random((2000, 64))
for measure in ("braycurtis", "canberra"):
    pdist(x, measure)  # warm up
    times = []
    for _ in range(5):
        start = time.perf_counter()
        pdist(x, measure)
        times.append(time.perf_counter() - start)
    print(measure, statistics.median(times))
