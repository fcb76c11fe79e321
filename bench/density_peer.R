# R's density() on the same problem as BM_APS176: a million standard normal values
# (held to [-5.5, 5.5]), Gaussian window 0.05, 2^14 points from -6 to 6.
# Prints the best seconds per call of several.
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(args[1]); points <- as.integer(args[2]); bw <- as.numeric(args[3])
from <- as.numeric(args[4]); to <- as.numeric(args[5])
set.seed(176)
x <- pmin(pmax(rnorm(n), -5.5), 5.5)
invisible(density(x, bw = bw, n = points, from = from, to = to))
best <- Inf
for (k in 1:7) {
  t <- system.time(d <- density(x, bw = bw, n = points, from = from, to = to))[["elapsed"]]
  best <- min(best, t)
}
cat(sprintf("%.6f\n", best))
