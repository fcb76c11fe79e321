# Wraps the CMake presets: installs what is missing, builds, tests, demonstrates.
#   make demo   build both trees and run the demonstration host natively and under Wine
#   make test   build all three trees and run every test suite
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
  libeigen3-dev:/usr/include/eigen3/Eigen/Core

.PHONY: all deps build demo test bench clean
.PRECIOUS: build/%/CMakeCache.txt
all: build

deps:
	@missing=""; \
	for entry in $(PACKAGES); do \
	  [ -e "$${entry#*:}" ] || missing="$$missing $${entry%%:*}"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi

build/%/CMakeCache.txt:
	@cmake --preset $* >/dev/null

build-%: deps build/%/CMakeCache.txt
	@set -o pipefail; env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build build/$* -j $(JOBS) 2>&1 | { grep -vE '^\[ *[0-9]+%\]|^Consolidate compiler' || true; }

build: build-linux build-windows

demo: build
	@mkdir -p build/linux/demo-home/Documents
	@echo "== native"; XDG_DOCUMENTS_DIR=$(CURDIR)/build/linux/demo-home/Documents build/linux/demo_host
	@echo "== Windows, under Wine"; build/windows/wine-run build/windows/demo_host.exe

test: build build-linux-asan
	@for tree in linux linux-asan windows; do \
	  echo "== tests: $$tree"; \
	  if ctest --preset $$tree -j $(JOBS) >build/$$tree/ctest.log 2>&1; then \
	    grep -E 'tests passed|Total Test time' build/$$tree/ctest.log; \
	  else \
	    cat build/$$tree/ctest.log; exit 1; \
	  fi; \
	done

bench: build-linux
	@build/linux/passthrough_bench

clean:
	rm -rf build
