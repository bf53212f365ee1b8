# assemblyline: the everyday commands. CMake does the real work through the
# presets in CMakePresets.json; this file only strings the steps together.
#
#   make play   [ARGS="--seed 7"]   build the game alone, then play (without a display: the
#                                   autoplay, headless)
#   make test                       build all of the release preset, run every test
#   make bench                      build, run every bench/bench_* binary, print the table of
#                                   every figure beside its anchor
#   make package                    the shippable folder build/package/assemblyline and the Debian
#                                   package build/package/*.deb, their sizes, the package checked
#   make debug | asan | tsan        configure, build and test that preset (TEST_ARGS as for test)
#   make fuzz [FUZZ_SECONDS=60]     the libFuzzer targets (clang), each FUZZ_SECONDS long; crashes
#                                   kept under build/fuzz/crashes/, figures printed
#   make approve-traces             record every station's timeline again from a run of the code
#                                   (tests/fixtures/traces/), then list the recordings that changed
#   make mutants                    every scene-data mutant (one object, component or behaviour
#                                   taken out, the scene played) with the asan build; prints the
#                                   count, passed, time, and lists each one that failed
#   make soak [HOURS=10]            HOURS hours of game time headless, the monkey on top of the
#                                   autoplay, in one run; reports crashes, error lines and the
#                                   resident memory after loop 1 and at the end (SOAK_PRESET=asan
#                                   for the sanitizer build, SOAK_SEED=N for another run)
#   make contact-sheet [SHEET_LOOPS=2]  the line played headless, a picture at each scene's key
#                                   moments, one PNG grid per loop in build/contact-sheet/, and
#                                   every control out of place while live listed
#   make deps                       install the missing Debian packages
#   make web                        the browser build into build/web/ (sets itself up)
#   make web-test                   the browser test: the page in headless Chromium
#   make clean                      remove build/ (the browser's libraries stay cached)
#
# JOBS sets the parallel jobs for builds and tests: by default one per core (nproc; a
# two-core machine gets 2), at most 8, since one compile of the asan build takes up to
# 1.3 GB of memory.

JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ "$$n" -gt 8 ] && n=8; echo $$n)
ARGS ?=
FUZZ_SECONDS ?= 60
HOURS ?= 10
SOAK_PRESET ?= release
SOAK_SEED ?= 1
# More ctest arguments for `make test`: TEST_ARGS="-LE format" leaves out the format check.
TEST_ARGS ?=

CMAKE ?= cmake
CTEST ?= ctest

RELEASE_DIR := build/release
GAME        := $(RELEASE_DIR)/assemblyline
WEB_DIR     := build/web
WEB_TEST    := build/web-test
# Debian's emscripten needs its node modules found where Debian puts them.
WEB_ENV     := NODE_PATH=/usr/share/nodejs

PACKAGE_DIR := build/package/assemblyline
BENCH_OUT   := $(RELEASE_DIR)/bench/results

.PHONY: all build play test bench bench-deps package deps clean debug asan tsan fuzz mutants soak web web-test web-test-if-possible

all: build

deps:
	@tools/deps.sh

# cmake --preset is idempotent: on a configured tree it only re-checks.
build: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)

# The browser test runs too when its set-up can install what it needs (tools/deps.sh web
# --can); otherwise it says why it is left out. SKIP_WEB=1 leaves it out by choice.
test: build
	JOBS=$(JOBS) $(CTEST) --preset release -j $(JOBS) $(TEST_ARGS)
	@$(MAKE) --no-print-directory web-test-if-possible

web-test-if-possible:
	@if [ -n "$(SKIP_WEB)" ]; then \
	    echo "test: the browser test is left out (SKIP_WEB)"; \
	elif tools/deps.sh web --can; then \
	    $(MAKE) --no-print-directory web-test; \
	else \
	    echo "test: the browser test is left out: its packages are missing and this user cannot"; \
	    echo "      install them (tools/deps.sh web prints the command)"; \
	fi

# The browser build. Sets itself up: the packages (tools/deps.sh web), the libraries built
# from Debian's sources once per machine (tools/web_deps.sh, cached outside the clone), the
# sound clips and the icons from the desktop build's tools; then the page into build/web/.
web:
	@tools/deps.sh web
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release --target al_sounds al_web_icons al_web_ground -j $(JOBS)
	@set -e; prefix=$$(JOBS=$(JOBS) tools/web_deps.sh); \
	launcher=; command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache; \
	$(WEB_ENV) emcmake $(CMAKE) --preset web -DAL_WEB_DEPS="$$prefix" \
	    -DAL_SOUNDS_DIR="$(CURDIR)/$(RELEASE_DIR)/sounds" \
	    -DAL_WEB_ICONS_DIR="$(CURDIR)/$(RELEASE_DIR)/web-icons" \
	    -DAL_WEB_GROUND_FILE="$(CURDIR)/$(RELEASE_DIR)/web-ground/ground.txt" $$launcher >/dev/null
	$(WEB_ENV) $(CMAKE) --build --preset web -j $(JOBS)
	@echo "web: serve $(WEB_DIR)/ with any static file server, e.g."
	@echo "     python3 -m http.server -d $(WEB_DIR) 8000   and open http://localhost:8000/"

# The browser test: playwright-core from npm (the lock file in tests/web/) drives Debian's
# Chromium; the native screenshot of the same moment is made by the desktop build.
web-test: web build
	@tools/web_test_setup.sh $(WEB_TEST)
	node tests/web/web_test.mjs --page $(WEB_DIR) --game $(GAME) --out $(WEB_TEST)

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
	        bench_launch|bench_compile|bench_frames) run "$$b" --json $(BENCH_OUT)/$$name.json ;; \
	        bench_line) run "$$b" ;; \
	        *) run "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	               --benchmark_out=$(BENCH_OUT)/$$name.json --benchmark_out_format=json ;; \
	    esac; \
	done; \
	if [ $$found -eq 0 ]; then echo "bench: no bench_* binaries in $(RELEASE_DIR)/bench"; fi; \
	if [ -f $(WEB_DIR)/assemblyline.wasm ] && [ -f build/web-bench/bare_page.wasm ] && \
	   [ -d $(WEB_TEST)/node_modules/playwright-core ]; then \
	    echo "== bench/web/bench_web.mjs"; \
	    node bench/web/bench_web.mjs --page $(WEB_DIR) --bare build/web-bench --modules $(WEB_TEST); \
	else echo "bench: no browser figures (make web-test builds and sets up what they need)"; fi; \
	$(RELEASE_DIR)/bench/table $(BENCH_OUT) $(PACKAGE_DIR)

# What ships, twice, from the package preset's build (the game built small): the folder (the
# stripped game with its assets, sounds and label font beside it, where it finds them) and the
# Debian package CPack makes from the build's install rules (cmake/package.cmake), which is then
# checked without installing it (tools/check_package.sh: contents, dependencies, the game played
# from it extracted).
PACKAGE_BUILD := build/package-cmake
PACKAGE_MAX_BYTES := 2500000
package: deps
	$(CMAKE) --preset package >/dev/null
	$(CMAKE) --build --preset package -j $(JOBS)
	@rm -rf $(PACKAGE_DIR)
	@mkdir -p $(PACKAGE_DIR)/sounds $(PACKAGE_DIR)/fonts
	@strip -o $(PACKAGE_DIR)/assemblyline $(PACKAGE_BUILD)/assemblyline
	@cp -r assets $(PACKAGE_DIR)/assets
	@rm -f $(PACKAGE_DIR)/assets/*.md
	@cp $(PACKAGE_BUILD)/sounds/*.ogg $(PACKAGE_DIR)/sounds/
	@cp $(PACKAGE_BUILD)/fonts/labels.ttf $(PACKAGE_DIR)/fonts/
	@if [ -f /usr/share/doc/fonts-dejavu-core/copyright ]; then \
	    cp /usr/share/doc/fonts-dejavu-core/copyright $(PACKAGE_DIR)/fonts/COPYRIGHT; fi
	@rm -f build/package/*.deb
	@cd $(PACKAGE_BUILD) && cpack --config CPackConfig.cmake >/dev/null
	@sum() { find "$$@" -type f -printf '%s\n' | awk '{s += $$1} END {print s + 0}'; }; \
	bytes=$$(sum $(PACKAGE_DIR)); deb=$$(ls build/package/*.deb); debbytes=$$(stat -c %s $$deb); \
	echo "package: $(PACKAGE_DIR): $$bytes bytes ($$(awk "BEGIN {printf \"%.2f\", $$bytes / 1e6}") MB;" \
	     "game $$(stat -c %s $(PACKAGE_DIR)/assemblyline), assets $$(sum $(PACKAGE_DIR)/assets)," \
	     "sounds $$(sum $(PACKAGE_DIR)/sounds), font $$(sum $(PACKAGE_DIR)/fonts))"; \
	echo "package: $$deb: $$debbytes bytes ($$(awk "BEGIN {printf \"%.2f\", $$debbytes / 1e6}") MB)"; \
	for n in $$bytes $$debbytes; do \
	    if [ $$n -gt $(PACKAGE_MAX_BYTES) ]; then echo "package: more than $(PACKAGE_MAX_BYTES) bytes"; exit 1; fi; \
	done; \
	tools/check_package.sh $$deb tools/soundgen/recipes.txt

# The game alone and what it needs at run time (its sound clips): no tests, no benches.
.PHONY: game
game: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release --target assemblyline al_sounds -j $(JOBS)

play: game
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	    echo "$(GAME) $(ARGS)"; \
	    $(GAME) $(ARGS); \
	else \
	    echo "play: no display, so the game plays itself headless, once along the line, with its log"; \
	    $(GAME) --headless --autoplay --loops 1 $(ARGS); \
	fi

# The stations' recorded timelines, written again from the code as it is (tools/approve_traces.sh).
.PHONY: approve-traces
approve-traces:
	$(CMAKE) --preset release >/dev/null
	@JOBS=$(JOBS) tools/approve_traces.sh release

# Sanitizer and debug presets: each has its own build tree under build/.
debug asan tsan: deps
	$(CMAKE) --preset $@
	$(CMAKE) --build --preset $@ -j $(JOBS)
	$(CTEST) --preset $@ -j $(JOBS) $(TEST_ARGS)

# The scene reader (with the game's behaviours), the settings reader and the input-script
# parser under libFuzzer, seeded with the shipped files (tools/fuzz.sh).
fuzz:
	@tools/deps.sh --fuzz
	@JOBS=$(JOBS) tools/fuzz.sh $(FUZZ_SECONDS)

# Every mutant of the scene data (tools/mutants.py), played by the asan preset's game: only
# that program is built, the tests of the preset are `make asan`'s.
mutants: deps
	$(CMAKE) --preset asan
	$(CMAKE) --build --preset asan --target assemblyline -j $(JOBS)
	python3 tools/mutants.py --game build/asan/assemblyline --jobs $(JOBS)
# The soak: the game of the chosen preset, built, then tools/soak.sh.
soak: deps
	$(CMAKE) --preset $(SOAK_PRESET)
	$(CMAKE) --build --preset $(SOAK_PRESET) --target assemblyline -j $(JOBS)
	@tools/soak.sh $(HOURS) $(SOAK_PRESET) $(SOAK_SEED)

# The contact sheet (tools/contact_sheet): the autoplay's run drawn offscreen at every key moment
# of every scene. SHEET_ARGS="--frames" keeps each picture whole as well.
SHEET_LOOPS ?= 2
SHEET_ARGS ?=
.PHONY: contact-sheet
contact-sheet: build
	@rm -rf build/contact-sheet
	$(RELEASE_DIR)/contact_sheet --out build/contact-sheet --loops $(SHEET_LOOPS) $(SHEET_ARGS)

clean:
	rm -rf build
