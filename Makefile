# Wraps the CMake presets: installs what is missing, builds, tests, demonstrates.
#   make demo   build both trees and run the demonstration host natively and under Wine
#   make test   build the trees and run every test suite
#   make dist   the Windows packages, dist/vlxnum-<version>-win64.zip and -symbols.zip
SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages that the builds need, each with a file that shows it is installed.
PACKAGES := \
  cmake:/usr/bin/cmake \
  g++:/usr/bin/g++ \
  make:/usr/bin/make \
  python3:/usr/bin/python3 \
  g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix \
  binutils-mingw-w64-x86-64:/usr/bin/x86_64-w64-mingw32-dlltool \
  wine64:/usr/lib/wine/wine64 \
  wine:/usr/bin/wine \
  googletest:/usr/src/googletest/CMakeLists.txt \
  libgtest-dev:/usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake \
  libbenchmark-dev:/usr/include/benchmark/benchmark.h \
  libboost-math-dev:/usr/include/boost/math/special_functions.hpp \
  libboost-dev:/usr/include/boost/multiprecision/cpp_bin_float.hpp \
  libeigen3-dev:/usr/include/eigen3/Eigen/Core \
  libmpfr-dev:/usr/include/mpfr.h \
  gfortran:/usr/bin/gfortran \
  gfortran-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-gfortran-posix \
  libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14.0.6/include/fuzzer/FuzzedDataProvider.h \
  llvm:/usr/bin/llvm-pdbutil \
  lld:/usr/bin/lld-link \
  clang:/usr/bin/clang \
  osslsigncode:/usr/bin/osslsigncode \
  openssl:/usr/bin/openssl

# The peers that the benchmarks are held against; a benchmark whose peer is missing
# runs without it and says so.
BENCH_PACKAGES := \
  libfftw3-dev:/usr/include/fftw3.h \
  libopenblas-dev:/usr/include/x86_64-linux-gnu/cblas.h \
  python3-scipy:/usr/lib/python3/dist-packages/scipy/__init__.py \
  r-base-core:/usr/bin/Rscript

# The fuzzing compiler (its runtime, which also holds the fuzz targets' input reader, is
# among the packages above: the replay build needs the reader too).
FUZZ_PACKAGES := \
  clang:/usr/bin/clang++

.PHONY: all deps bench-deps fuzz-deps build demo test bench fuzz docs dist clean maths-sweep
.PRECIOUS: build/%/CMakeCache.txt
all: build

deps: PACKAGE_LIST = $(PACKAGES)
bench-deps: PACKAGE_LIST = $(BENCH_PACKAGES)
fuzz-deps: PACKAGE_LIST = $(FUZZ_PACKAGES)
deps bench-deps fuzz-deps:
	@missing=""; \
	for entry in $(PACKAGE_LIST); do \
	  [ -e "$${entry#*:}" ] || missing="$$missing $${entry%%:*}"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi

build/%/CMakeCache.txt:
	@cmake --preset $* >/dev/null

# A line at every tenth of a tree's build that compiles or links something (nothing when
# everything is in place), and every warning or error as the compiler gives it.
BUILD_PROGRESS = awk -v tree=$* '/^\[ *[0-9]+%\] (Building|Linking|Generating|Tracing)/ { \
	  percent = substr($$0, 2) + 0; \
	  if (int(percent / 10) > shown) { shown = int(percent / 10); printf "  build/%s: %d%% built\n", tree, percent; } \
	  fflush(); next; } \
	  /^\[ *[0-9]+%\]|^Consolidate compiler/ { next; } { print; fflush(); }'

build-%: deps build/%/CMakeCache.txt
	@set -o pipefail; env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build build/$* -j $(JOBS) 2>&1 | $(BUILD_PROGRESS)

build: build-linux build-windows

demo: build
	@mkdir -p build/linux/demo-home/Documents
	@echo "== native"; XDG_DOCUMENTS_DIR=$(CURDIR)/build/linux/demo-home/Documents build/linux/demo_host
	@echo "== Windows, under Wine"; build/windows/wine-run build/windows/demo_host.exe

# A line for each test that did not pass, and one for each tenth of a tree's tests done.
TEST_PROGRESS = awk -v tree=$$tree '/^ *[0-9]+\/[0-9]+ Test/ { \
	  split($$1, count, "/"); \
	  if ($$0 !~ / Passed /) print "  " $$0; \
	  else if (int(10 * count[1] / count[2]) > shown) { \
	    shown = int(10 * count[1] / count[2]); printf "  %s: %d of %d done\n", tree, count[1], count[2]; } \
	  fflush(); }'

test: build build-linux-asan build-linux-tsan
	@for tree in linux linux-asan linux-tsan windows; do \
	  echo "== tests: $$tree"; \
	  ctest --preset $$tree -j $(JOBS) 2>&1 | tee build/$$tree/ctest.log | $(TEST_PROGRESS); \
	  if [ $${PIPESTATUS[0]} -eq 0 ]; then \
	    grep -E 'tests passed|Total Test time' build/$$tree/ctest.log; \
	  else \
	    cat build/$$tree/ctest.log; exit 1; \
	  fi; \
	done

# Every benchmark script of bench/ in turn, then one table of the figures.
# bench/windows.run times the Windows DLL under Wine against the Linux library.
bench: bench-deps build-linux build-windows
	@for tree in linux windows; do \
	  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build build/$$tree -j $(JOBS) --target timed_benchmarks \
	    >build/$$tree/timed_benchmarks.log 2>&1 || { cat build/$$tree/timed_benchmarks.log; exit 1; }; \
	done
	@set -o pipefail; for script in bench/*.run; do \
	  echo "== $$script" >&2; \
	  bash $$script build/linux || echo "RESULT|$$script|-|0|failed|-|-"; \
	done | tee build/linux/bench.log | grep -vE '^(RESULT|PLATFORMS)\|' >&2 || true
	@echo; python3 tools/bench_report.py <build/linux/bench.log

# Every function of src/maths against MPFR on MATHS_SWEEP_COUNT random arguments each (half
# uniform in the bit pattern, half in value); `make test` runs 2 10^5 of them a function.
MATHS_SWEEP_COUNT ?= 10000000
MATHS_FUNCTIONS := exp log pow expm1 log1p sin cos tan atan asin lgamma erf erfc hypot
maths-sweep: build-linux
	@failed=0; for function in $(MATHS_FUNCTIONS); do \
	  build/linux/maths_mpfr_sweep $$function $(MATHS_SWEEP_COUNT) 20270104 || failed=1; \
	done; exit $$failed

# Each fuzz target for a minute; what it finds lands in build/fuzz/findings/. The reader of
# DLL files starts from the Windows tree's DLLs too, where they are built.
# FUZZ_FAMILIES="density random" limits the run to those targets.
FUZZ_SECONDS ?= 60
FUZZ_FAMILIES ?= $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz: fuzz-deps build-fuzz
	@mkdir -p build/fuzz/findings
	@for family in $(FUZZ_FAMILIES); do \
	  target=build/fuzz/$${family}_fuzz; \
	  echo "== fuzzing $$family for $(FUZZ_SECONDS) s"; \
	  mkdir -p build/fuzz/corpus/$$family build/fuzz/seeds/$$family fuzz/regressions/$$family; \
	  if [ $$family = pe_image ]; then \
	    for built in build/windows/vlxnum.dll build/windows/nlw6i27de_nag.dll build/windows/vlxcheck.exe; do \
	      [ -e $$built ] && x86_64-w64-mingw32-strip -o build/fuzz/seeds/$$family/$${built##*/} $$built; \
	    done; \
	  fi; \
	  HOME=$(CURDIR)/build/fuzz/test-home XDG_DOCUMENTS_DIR=$(CURDIR)/build/fuzz/test-home/Documents \
	    $$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/findings/$$family- build/fuzz/corpus/$$family fuzz/regressions/$$family \
	    build/fuzz/seeds/$$family \
	    2>build/fuzz/$$family.log || { tail -40 build/fuzz/$$family.log; exit 1; }; \
	  grep -E 'stat::number_of_executed_units' build/fuzz/$$family.log || true; \
	done

# The reference page of every exported routine, generated from the tables.
docs: build-linux
	@cp build/linux/docs/routines.md docs/routines.md

# dist/vlxnum-<version>-win64.zip and -symbols.zip from a clean build of the package's
# targets (build/dist/). SIGN_CERT and SIGN_KEY (the team's certificate and its key) sign
# vlxnum.dll and vlxcheck.exe and verify them, against SIGN_CA (by default the system's
# authorities), time-stamped by SIGN_TIMESTAMP (a server's URL) where it is given.
dist: deps
	@python3 tools/make_dist.py --jobs $(JOBS) \
	  $(if $(SIGN_CERT),--sign-cert "$(SIGN_CERT)") $(if $(SIGN_KEY),--sign-key "$(SIGN_KEY)") \
	  $(if $(SIGN_CA),--sign-ca "$(SIGN_CA)") $(if $(SIGN_TIMESTAMP),--sign-timestamp "$(SIGN_TIMESTAMP)")

clean:
	rm -rf build dist
