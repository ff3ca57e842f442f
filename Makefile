# Thin wrapper around scripts/setup, CMake and the test runners.
#   make run    install what is missing, build, scan this account and print a report
#   make test   install what is missing, build, run every test (also under ASan+UBSan)
#   make app    build and open the desktop window

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build build-asan run test test-unit test-asan test-ui app bench clean

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCW_SANITIZE=ON -DCW_BUILD_APP=OFF -DCW_BUILD_BENCH=OFF

build-asan: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/clearwarden scan

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE no_sanitizer

test-ui: build
	@if [ -f ui/package.json ]; then bash scripts/test-ui; fi

test: test-unit test-asan test-ui

app: build
	./$(BUILD)/clearwarden-app

bench: build
	bash bench/run

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
