# Thin wrapper over the install script, CMake and CTest. `make run` and `make test` do all the
# set-up on a fresh Debian machine.
NAME ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-release test-sanitize fuzz format clean windows test-windows

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

# Without NAME: the bundled demo (a Go executable and its README in a GOPATH tree).
run: build
	@if [ -z "$(NAME)" ]; then \
	  GOPATH="$(CURDIR)/demo/gopath" PATH="$(CURDIR)/demo/bin:$$PATH" ./build/cli/lorix hello; \
	else \
	  ./build/cli/lorix $(NAME); \
	fi

test: deps
	@bash scripts/test.sh

# The Windows build (MinGW-w64 cross toolchain) in build-windows, and its tests under Wine.
windows:
	@bash scripts/windows.sh

test-windows:
	@bash scripts/windows.sh --test

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-fuzz build-windows
