#!/usr/bin/python3
"""Times the peers' Shapiro-Wilk tests on the samples that normality_bench times: scipy's
scipy.stats.shapiro here, and R's shapiro.test through Rscript when it is installed.
Prints one line per figure: <peer> <n> <seconds per call>, or <peer> <n> missing."""
import shutil
import subprocess
import sys
import timeit


def near_normal_sample(n):
    # Sums of four uniform draws of a 32-bit linear congruential generator, sorted.
    k = 12345
    x = []
    for _ in range(n):
        u = []
        for _ in range(4):
            k = (1664525 * k + 1013904223) % 2**32
            u.append(k / 2.0**32)
        x.append(((u[0] + u[1]) + u[2]) + u[3])
    return sorted(x)


def best_per_call(statement, repeats=7):
    timer = timeit.Timer(statement)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=repeats, number=number)) / number


def time_scipy(sizes):
    try:
        import numpy as np
        from scipy import stats
    except ImportError:
        for n in sizes:
            print(f"scipy {n} missing")
        return
    for n in sizes:
        x = np.array(near_normal_sample(n))
        print(f"scipy {n} {best_per_call(lambda: stats.shapiro(x))!r}")


R_TIMING = """
x <- scan(file("stdin"), quiet = TRUE)
best <- Inf
reps <- max(50, round(2e6 / length(x)))  # batches of 0.1 s and more: the clock ticks in ms
for (batch in 1:7) {
  t0 <- proc.time()[["elapsed"]]
  for (r in 1:reps) shapiro.test(x)
  best <- min(best, (proc.time()[["elapsed"]] - t0) / reps)
}
cat(sprintf("%.6g\\n", best))
"""


def time_r(sizes):
    rscript = shutil.which("Rscript")
    for n in sizes:
        if rscript is None:
            print(f"R {n} missing")
            continue
        sample = "\n".join(repr(v) for v in near_normal_sample(n))
        result = subprocess.run([rscript, "-e", R_TIMING], input=sample, text=True,
                                capture_output=True)
        print(f"R {n} {result.stdout.strip() or 'missing'}")


if __name__ == "__main__":
    sizes = [int(v) for v in sys.argv[1:]] or [1000, 5000]
    time_scipy(sizes)
    time_r(sizes)
