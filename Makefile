# assemblyline: the everyday commands. CMake does the real work through the
# presets in CMakePresets.json; this file only strings the steps together.
#
#   make play   [ARGS="--seed 7"]   build, then play (without a display: the autoplay, headless)
#   make test                       build the release preset, run every test
#   make bench                      build, run every bench/bench_* binary, print the table of
#                                   every figure beside its anchor
#   make package                    the shippable folder build/package/assemblyline, and its size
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

PACKAGE_DIR := build/package/assemblyline
BENCH_OUT   := $(RELEASE_DIR)/bench/results

.PHONY: all build play test bench bench-deps package deps clean debug asan tsan

all: build

deps:
	@tools/deps.sh

# cmake --preset is idempotent: on a configured tree it only re-checks.
build: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)

test: build
	$(CTEST) --preset release -j $(JOBS) $(TEST_ARGS)

# The bench's own packages (the tweeny library, an anchor of bench_tweens); `make test` does not
# need them. Configuring again lets CMake find what was just installed.
bench-deps:
	@tools/deps.sh --bench
	$(CMAKE) --preset release >/dev/null

# Every bench_* binary, each with its results as JSON in $(BENCH_OUT) (medians of 5 runs for
# the Google Benchmark ones), then the table of every figure beside its anchor. Without a
# display the drawing and launch benches get a virtual one (Xvfb).
bench: bench-deps build package
	@set -e; found=0; mkdir -p $(BENCH_OUT); rm -f $(BENCH_OUT)/*.json; \
	run() { \
	    if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	        xvfb-run -a -s "-screen 0 1920x1080x24" "$$@"; \
	    else "$$@"; fi; \
	}; \
	for b in $(RELEASE_DIR)/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	    found=1; name=$$(basename $$b); \
	    echo "== $$b"; \
	    case $$name in \
	        bench_launch|bench_compile) run "$$b" --json $(BENCH_OUT)/$$name.json ;; \
	        *) run "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	               --benchmark_out=$(BENCH_OUT)/$$name.json --benchmark_out_format=json ;; \
	    esac; \
	done; \
	if [ $$found -eq 0 ]; then echo "bench: no bench_* binaries in $(RELEASE_DIR)/bench"; fi; \
	$(RELEASE_DIR)/bench/table $(BENCH_OUT) $(PACKAGE_DIR)

# What ships: the stripped game, its assets and its sounds; the game finds the two folders
# beside itself.
package: build
	@rm -rf $(PACKAGE_DIR)
	@mkdir -p $(PACKAGE_DIR)
	@strip -o $(PACKAGE_DIR)/assemblyline $(GAME)
	@cp -r assets $(PACKAGE_DIR)/assets
	@cp -r $(RELEASE_DIR)/sounds $(PACKAGE_DIR)/sounds
	@rm -f $(PACKAGE_DIR)/sounds/*.tmp
	@bytes=$$(find $(PACKAGE_DIR) -type f -printf '%s\n' | awk '{s += $$1} END {print s}'); \
	echo "package: $(PACKAGE_DIR): $$bytes bytes ($$(awk "BEGIN {printf \"%.2f\", $$bytes / 1e6}") MB;" \
	     "game $$(stat -c %s $(PACKAGE_DIR)/assemblyline), assets" \
	     "$$(find $(PACKAGE_DIR)/assets -type f -printf '%s\n' | awk '{s += $$1} END {print s}')," \
	     "sounds $$(find $(PACKAGE_DIR)/sounds -type f -printf '%s\n' | awk '{s += $$1} END {print s}'))"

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
