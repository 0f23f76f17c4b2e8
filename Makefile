# The two commands of the README:
#   make run    build the game and start it
#   make test   install dependencies, build, run every test twice
#               (a normal build, then an AddressSanitizer + UBSan build)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

# The environment every test runs in: no display (SDL's offscreen driver over
# Mesa), no sound card, private XDG folders inside the build tree, sanitizers
# that stop at the first fault.
TEST_ENV = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null AVAHI_COMPAT_NOWARN=1 \
	XDG_CONFIG_HOME=$(CURDIR)/$(1)/test-home/config XDG_DATA_HOME=$(CURDIR)/$(1)/test-home/data \
	XDG_RUNTIME_DIR=$(CURDIR)/$(1)/test-home/run \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps build build-tests build-asan test test-normal test-asan run bench fuzz format clean

all: build

deps:
	@bash scripts/deps.sh

CONFIGURE_NORMAL = cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The normal build with the benchmarks; build-tests leaves them out (the
# tests need none of them).
build: deps
	@$(CONFIGURE_NORMAL)
	@cmake --build build -j $(JOBS) --target all zv_benches

build-tests: deps
	@$(CONFIGURE_NORMAL)
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

test-normal: build-tests
	@echo "== tests: normal build"
	@mkdir -p build/test-home/run && chmod 700 build/test-home/run
	@env $(call TEST_ENV,build) ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
	@mkdir -p build-asan/test-home/run && chmod 700 build-asan/test-home/run
	@rm -rf build-asan/test-results
	@env $(call TEST_ENV,build-asan) ctest --test-dir build-asan --output-on-failure -j $(JOBS); \
	    status=$$?; bash scripts/test-cases.sh build-asan || status=1; exit $$status


test: test-normal test-asan

# The game: build/zorvex on its own bundle build/Resources. Without a
# display it runs under Xvfb for RUN_SECONDS and saves its last frame as
# RUN_SCREENSHOT. RUN_ARGS adds options (--resources DIR, --input FILE, ...).
RUN_SECONDS ?= 6
RUN_SCREENSHOT ?= $(CURDIR)/build/zorvex-screenshot.png
RUN_ARGS ?=
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    build/zorvex $(RUN_ARGS); \
	elif command -v xvfb-run >/dev/null 2>&1; then \
	    echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running the game under Xvfb for $(RUN_SECONDS) s."; \
	    xvfb-run -a -s "-screen 0 1280x1024x24" build/zorvex $(RUN_ARGS) \
	        --seconds $(RUN_SECONDS) --screenshot $(RUN_SCREENSHOT) && \
	    echo "A picture of its last frame: $(RUN_SCREENSHOT)"; \
	else \
	    echo "No display (DISPLAY and WAYLAND_DISPLAY are empty) and no xvfb-run to stand in for one:"; \
	    echo "the game is built (build/zorvex) but not started. Run 'make run' on a desktop."; \
	fi

bench: build
	@for b in build/bench/*_bench; do echo "== $$b"; $$b; done

fuzz: build-asan
	@for f in build-asan/fuzz/*_fuzz; do echo "== $$f"; $$f -max_total_time=60 fuzz/corpus/$$(basename $$f _fuzz); done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan
