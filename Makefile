# Thin wrapper over the install script, CMake and CTest. `make run` and `make test` do all the
# set-up on a fresh Debian machine; `make run` installs and builds only what lorix itself needs.
NAME ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps deps-test build run test format clean windows test-windows

all: build

deps:
	@bash scripts/install-deps.sh build

deps-test:
	@bash scripts/install-deps.sh test

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	@cmake --build build -j $(JOBS) --target lorix

# Without NAME: the bundled demo (a Go executable and its README in a GOPATH tree).
run: build
	@if [ -z "$(NAME)" ]; then \
	  GOPATH="$(CURDIR)/demo/gopath" PATH="$(CURDIR)/demo/bin:$$PATH" ./build/cli/lorix hello; \
	else \
	  ./build/cli/lorix $(NAME); \
	fi

test: deps-test
	@bash scripts/test.sh

# The Windows build (MinGW-w64 cross toolchain) in build-windows, and its tests under Wine.
windows:
	@bash scripts/windows.sh

test-windows:
	@bash scripts/windows.sh --test

# Every fuzz target for FUZZ_LONG_SECONDS each (10 minutes by default), with the time and
# memory limits of the short run in `make test`; not part of `make test`.
FUZZ_LONG_SECONDS ?= 600
.PHONY: fuzz-long
fuzz-long: deps-test
	@bash scripts/fuzz.sh $(FUZZ_LONG_SECONDS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-fuzz build-libcxx build-windows
