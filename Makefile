# assemblyline: the everyday commands. CMake does the real work through the
# presets in CMakePresets.json; this file only strings the steps together.
#
#   make play   [ARGS="--seed 7"]   build, then play (without a display: the autoplay, headless)
#   make test                       build the release preset, run every test
#   make bench                      build, run every bench/bench_* binary
#   make debug | asan | tsan        configure, build and test that preset
#   make deps                       install the missing Debian packages
#   make clean                      remove build/
#
# JOBS sets the parallel jobs for builds and tests. The machines have two
# real cores, so two is the default; more only thrashes.

JOBS ?= 2
ARGS ?=
# More ctest arguments for `make test`: TEST_ARGS="-LE format" leaves out the format check.
TEST_ARGS ?=

CMAKE ?= cmake
CTEST ?= ctest

RELEASE_DIR := build/release
GAME        := $(RELEASE_DIR)/assemblyline

.PHONY: all build play test bench deps clean debug asan tsan

all: build

deps:
	@tools/deps.sh

# cmake --preset is idempotent: on a configured tree it only re-checks.
build: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)

test: build
	$(CTEST) --preset release -j $(JOBS) $(TEST_ARGS)

# Without a display the drawing and launch benches get a virtual one (Xvfb).
bench: build
	@set -e; found=0; \
	run() { \
	    if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	        xvfb-run -a -s "-screen 0 1920x1080x24" "$$@"; \
	    else "$$@"; fi; \
	}; \
	for b in $(RELEASE_DIR)/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	    found=1; \
	    echo "== $$b"; \
	    run "$$b"; \
	done; \
	if [ $$found -eq 0 ]; then echo "bench: no bench_* binaries in $(RELEASE_DIR)/bench"; fi

play: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	    echo "$(GAME) $(ARGS)"; \
	    $(GAME) $(ARGS); \
	else \
	    echo "play: no display, so the game plays itself headless, once along the line, with its log"; \
	    $(GAME) --headless --autoplay --loops 1 $(ARGS); \
	fi

# Sanitizer and debug presets: each has its own build tree under build/.
debug asan tsan: deps
	$(CMAKE) --preset $@
	$(CMAKE) --build --preset $@ -j $(JOBS)
	$(CTEST) --preset $@ -j $(JOBS)

clean:
	rm -rf build
