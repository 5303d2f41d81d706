# Front door of the project: every command a developer or CI needs.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
# -noreset: the server must not reset when its last client leaves, or the next test to connect
# in that instant finds no display.
XVFB      := xvfb-run -a -s "-screen 0 1024x768x24 -noreset"
TEST_ENV  := ALSOFT_DRIVERS=null CUBIST_NO_DIALOG=1

.PHONY: deps configure build test run install bench bench-smoke assets clean sanitize fuzz-build fuzz fuzz-corpus \
        fuzz-short fuzz-regress

deps:
	@tools/install-deps.sh

# A failed configure leaves a cache but no Makefile, so the Makefile is the mark of success.
$(BUILD_DIR)/Makefile:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD_DIR)/Makefile

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && $(TEST_ENV) $(XVFB) ctest --output-on-failure -j $(JOBS)

# Runs the demo game (the engine enters the folder it is given).
run: deps
	@$(MAKE) --no-print-directory build
	$(BUILD_DIR)/cubist games/demo

# The engine and the empty game under CMake's prefix (/usr/local unless configured otherwise),
# staged below DESTDIR when it is given: make install DESTDIR=/tmp/stage
install:
	@$(MAKE) --no-print-directory build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR)

# Regenerates the committed media of the demo game from our own tools.
assets: deps
	@$(MAKE) --no-print-directory build
	$(BUILD_DIR)/tools/cubist_make_assets games/demo
	$(BUILD_DIR)/tools/cubist_make_demo games/demo
	$(BUILD_DIR)/tools/cubist_make_demo games/empty --empty
	$(XVFB) $(BUILD_DIR)/tools/cubist_build_demo_world games/demo > /dev/null
	cp /usr/share/doc/fonts-dejavu-core/copyright games/demo/default_font.LICENSE.txt
	cp games/demo/default_font.png games/demo/default_font.LICENSE.txt games/demo/logo.png games/empty/

bench: deps
	@$(MAKE) --no-print-directory build
	$(TEST_ENV) $(XVFB) $(BUILD_DIR)/bench/cubist_bench --table-json=$(BUILD_DIR)/bench.json

# Every benchmark once and the table written: a check that the benchmarks still run, for CI.
bench-smoke: deps
	@$(MAKE) --no-print-directory build
	rm -f $(BUILD_DIR)/bench-smoke.json
	$(TEST_ENV) $(XVFB) $(BUILD_DIR)/bench/cubist_bench --smoke --table-json=$(BUILD_DIR)/bench-smoke.json
	@test -s $(BUILD_DIR)/bench-smoke.json

clean:
	rm -rf $(BUILD_DIR)

# ---- Robustness: an instrumented build (clang, AddressSanitizer + UndefinedBehaviorSanitizer,
# libFuzzer coverage) in its own folder, for the unit tests and the fuzz targets alike.
FUZZ_DIR      ?= build-fuzz
FUZZ_TARGETS  := FuzzWorldFile FuzzSavedGame FuzzObjModel FuzzTgaImage FuzzPngImage FuzzJpegImage FuzzScriptApi
# make fuzz: seconds per target of open-ended fuzzing.
FUZZ_SECONDS  ?= 600
# make fuzz-short: inputs per target and the fixed seed, so that a commit always gives the same
# result.
FUZZ_RUNS     ?= 2000
FUZZ_SEED     ?= 1
# No leak check under the sanitizers: death tests expect exit code 1, which a leak report at exit
# would replace, and a report caught in-process leaves what the exit would have released.
# tools/leakcheck looks for leaks in a whole run of the engine instead.
UBSAN_ENV     := UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/fuzz/ubsan.supp
SANITIZE_ENV  := ASAN_OPTIONS=detect_leaks=0 $(UBSAN_ENV)
# The engine's progress lines and the picture libraries' warnings are noise in a fuzz run:
# -close_fd_mask=3 closes the targets' standard output and error (libFuzzer keeps its own). A
# world file can legitimately place a region table of 2^21 regions, which takes seconds to read
# under the sanitizers: the timeout for a hang leaves room for that.
FUZZ_FLAGS    := -close_fd_mask=3 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
FUZZ_ENV      := ASAN_OPTIONS=detect_leaks=0 $(UBSAN_ENV)
# Runs the shell loop body $(1) once per target in $(FUZZ_DIR), with $$t the target and $$dict
# its dictionary flag. Without address randomisation: the order of what the engine keeps by
# address would otherwise steer the coverage, and with it the inputs a fixed seed makes.
FUZZ_EACH      = cd $(FUZZ_DIR) && $(TEST_ENV) $(FUZZ_ENV) setarch $(shell uname -m) -R $(XVFB) sh -ec 'for t in $(FUZZ_TARGETS); do \
	  dict=; [ -f $(CURDIR)/fuzz/$$t.dict ] && dict=-dict=$(CURDIR)/fuzz/$$t.dict; $(1); done'

$(FUZZ_DIR)/Makefile:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCUBIST_FUZZ=ON

# The unit tests (not the end-to-end runs of the engine binary) under both sanitizers.
sanitize: deps $(FUZZ_DIR)/Makefile
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target simplelib_tests app_tests game_tests
	cd $(FUZZ_DIR) && $(TEST_ENV) $(SANITIZE_ENV) $(XVFB) ctest --output-on-failure -j $(JOBS) -E NOT_BUILT

fuzz-build: deps $(FUZZ_DIR)/Makefile
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

# Rewrites the committed seed corpora from our own writers.
fuzz-corpus: fuzz-build
	$(FUZZ_DIR)/fuzz/fuzz_make_corpus fuzz/corpus

# Every committed input, the seeds and the findings of earlier campaigns (fuzz/regressions/),
# through its target once: no mutation, the same result on every run.
fuzz-regress: fuzz-build
	$(call FUZZ_EACH,echo "==== $$t: committed inputs"; rm -rf corpus-regress/$$t; mkdir -p corpus-regress/$$t; \
	  fuzz/$$t $(FUZZ_FLAGS) -runs=0 -artifact_prefix=$$PWD/$$t- $$PWD/corpus-regress/$$t $(CURDIR)/fuzz/corpus/$$t \
	    $$(ls -d $(CURDIR)/fuzz/regressions/$$t 2>/dev/null))

# A short fuzz run of each target from the committed inputs with a fixed seed and a fixed number of
# inputs. What it finds starts from nothing each time ($(FUZZ_DIR)/corpus-short), so that the
# same commit gives the same result.
fuzz-short: fuzz-build
	$(call FUZZ_EACH,echo "==== $$t: $(FUZZ_RUNS) inputs from seed $(FUZZ_SEED)"; \
	  rm -rf corpus-short/$$t; mkdir -p corpus-short/$$t; \
	  fuzz/$$t $(FUZZ_FLAGS) $$dict -seed=$(FUZZ_SEED) -runs=$(FUZZ_RUNS) -artifact_prefix=$$PWD/$$t- \
	    $$PWD/corpus-short/$$t $(CURDIR)/fuzz/corpus/$$t $$(ls -d $(CURDIR)/fuzz/regressions/$$t 2>/dev/null))

# Open-ended fuzzing: each target for FUZZ_SECONDS over its inputs, one after the other, under both
# sanitizers. A finding does not stop the run (-fork with crashes kept going), so one does not hide
# the next; findings go to $(FUZZ_DIR)/$$t-crash-*, new inputs to $(FUZZ_DIR)/corpus. Logs in
# $(FUZZ_DIR)/$$t.log.
fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do mkdir -p $(FUZZ_DIR)/corpus/$$t; done
	$(call FUZZ_EACH,echo "==== $$t: $(FUZZ_SECONDS) s"; \
	  fuzz/$$t $(FUZZ_FLAGS) $$dict -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
	    -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$$PWD/$$t- $$PWD/corpus/$$t $(CURDIR)/fuzz/corpus/$$t \
	    $$(ls -d $(CURDIR)/fuzz/regressions/$$t 2>/dev/null) > $$t.log 2>&1 || true; \
	  grep -E "^#[0-9]+|crash-|timeout-|oom-" $$t.log | tail -3)
