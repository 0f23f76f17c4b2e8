# The two commands of the README:
#   make run    build the game and start it
#   make test   install dependencies, build, run every test twice
#               (a normal build, then an AddressSanitizer + UBSan build)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all deps build build-asan test test-normal test-asan run bench fuzz format clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

test-normal: build
	@echo "== tests: normal build"
	@ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
	@ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test: test-normal test-asan

run: build
	@echo "The window and game host are not built yet: 'make run' builds the engine and stops here."

bench: build
	@for b in build/bench/*_bench; do echo "== $$b"; $$b; done

fuzz: build-asan
	@for f in build-asan/fuzz/*_fuzz; do echo "== $$f"; $$f -max_total_time=60 fuzz/corpus/$$(basename $$f _fuzz); done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan
