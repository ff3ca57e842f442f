# Thin wrapper around scripts/setup, CMake and the test runners.
#   make run    install what is missing, build, scan this account and print a report
#   make test   install what is missing, build, run every test (also under ASan+UBSan)
#   make app    build and open the desktop window
#   make fuzz   build the libFuzzer targets and run each for FUZZ_SECONDS (60)

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build build-asan run test test-unit test-asan test-ui test-fuzz fuzz app bench clean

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

# A short smoke run of every fuzz target (a fixed number of inputs each);
# `make fuzz` runs them for a set time.
test-fuzz: setup
	bash scripts/fuzz --smoke

fuzz: setup
	bash scripts/fuzz $(or $(FUZZ_SECONDS),60)

test: test-unit test-asan test-ui test-fuzz

app: build
	./$(BUILD)/clearwarden-app

bench: build
	bash bench/run

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
