#!/usr/bin/python3
"""Times the peer of the one-sample test on the samples that goodness_of_fit_bench times:
scipy.stats.kstest against the Weibull distribution with supplied parameters, and with
parameters fitted first by scipy.stats.weibull_min.fit (location held at 0).
Prints one line per figure: <case> <n> <seconds per call>, or <case> <n> missing."""
import math
import sys
import timeit

RATE, SHAPE = 1.3, 1.7


def weibull_sample(n):
    # Weibull variates from a 32-bit linear congruential generator, as the benchmark draws.
    k = 2024
    x = []
    for _ in range(n):
        k = (1664525 * k + 1013904223) % 2**32
        u = (k + 0.5) / 4294967296.0
        x.append((-math.log(1 - u)) ** (1 / SHAPE) / RATE)
    return x


def best_per_call(statement, repeats=7):
    timer = timeit.Timer(statement)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=repeats, number=number)) / number


def main(sizes):
    try:
        import numpy as np
        from scipy import stats
    except ImportError:
        for n in sizes:
            print(f"supplied {n} missing")
            print(f"estimated {n} missing")
        return
    for n in sizes:
        x = np.array(weibull_sample(n))
        null = stats.weibull_min(SHAPE, scale=1 / RATE)

        def estimated():
            c, _, scale = stats.weibull_min.fit(x, floc=0)
            return stats.kstest(x, stats.weibull_min(c, scale=scale).cdf)

        print(f"supplied {n} {best_per_call(lambda: stats.kstest(x, null.cdf))!r}")
        print(f"estimated {n} {best_per_call(estimated, repeats=3)!r}")


if __name__ == "__main__":
    main([int(v) for v in sys.argv[1:]] or [100, 10000])
