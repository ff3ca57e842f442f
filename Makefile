# Thin wrapper around scripts/setup, CMake and the test runners.
#   make run    install what is missing, build, scan this account and print a report
#   make test   install what is missing, build, run every test (also under ASan+UBSan)
#   make app    build and open the desktop window
#   make fuzz   build the libFuzzer targets and run each for FUZZ_SECONDS (60)
#   make install / make uninstall   the programs and their desktop files under
#               PREFIX (/usr/local), honouring DESTDIR
#   make deb    build the Debian package (in the build folder)

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_GEN  := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Optimised, with line tables for backtraces (full debug information costs a
# quarter more compile time and is rarely needed; configure your own folder
# with -g for a debugger).
OPT_FLAGS  := -O2 -g1 -DNDEBUG

.PHONY: all setup build build-asan run test test-unit test-asan test-ui test-fuzz fuzz app bench clean install uninstall deb refresh-desktop-caches

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(OPT_FLAGS)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(OPT_FLAGS)"

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer build is clang's: the same ASan+UBSan objects, instrumented for
# libFuzzer too, serve the tests and the fuzz targets. Line tables are enough
# for the sanitizers' stack traces and build much faster than full debug
# information.
SAN_FLAGS := -O1 -gline-tables-only -DNDEBUG
$(ASAN_BUILD)/build.ninja:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(SAN_FLAGS)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SAN_FLAGS)" \
	  -DCW_SANITIZE=ON -DCW_FUZZ=ON -DCW_BUILD_APP=OFF -DCW_BUILD_BENCH=OFF

# A sanitizer folder configured before it carried the fuzz targets is made anew.
build-asan: setup
	@if [ -f $(ASAN_BUILD)/CMakeCache.txt ] && ! grep -q '^CW_FUZZ:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt; then \
	  echo "$(ASAN_BUILD) predates the clang sanitizer build; configuring it anew"; rm -rf $(ASAN_BUILD); fi
	$(MAKE) --no-print-directory $(ASAN_BUILD)/build.ninja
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
# `make fuzz` runs them for a set time. Both use the sanitizer build.
test-fuzz: build-asan
	bash scripts/fuzz $(ASAN_BUILD) --smoke

fuzz: build-asan
	bash scripts/fuzz $(ASAN_BUILD) $(or $(FUZZ_SECONDS),60)

test: test-unit test-asan test-ui test-fuzz

app: build
	./$(BUILD)/clearwarden-app

bench: build
	bash bench/run

# The icon theme learns of the new icons where the system keeps a cache of
# it (no cache is made where there was none); a staged install (DESTDIR)
# leaves that to its packager.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@$(MAKE) --no-print-directory refresh-desktop-caches

uninstall: build
	DESTDIR="$(DESTDIR)" bash scripts/uninstall $(BUILD) "$(PREFIX)"
	@$(MAKE) --no-print-directory refresh-desktop-caches

refresh-desktop-caches:
	@if [ -z "$(DESTDIR)" ]; then \
	  if [ -f "$(PREFIX)/share/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then \
	    gtk-update-icon-cache -q -t -f "$(PREFIX)/share/icons/hicolor" || true; fi; \
	fi

deb: build
	bash scripts/make-deb $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
