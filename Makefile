# make run    install deps, build, start vimmera against local stand-ins of its services
#             (scripts/run-box; RUN_ARGS are its options); OFFLINE=1 starts vimmera alone;
#             ARGS are vimmera's own (make run ARGS='--screen-reader on')
# make test   install deps, build, run every test through ctest in parallel, each in a process
#             of its own
# make test-release   on an optimised build (RelWithDebInfo, in build-rel), every test program
#             whole and shuffled (build-release builds that tree alone)
# make bench  build and run the benchmarks
# make fuzz   build the fuzz targets with clang and run each for FUZZ_SECONDS (default 60)
# make crawl  build, then walk every screen the remote reaches from the main menu on the headless
#             harness against the stand-ins: build/crawl/index.html and report.txt; exit 1 on a
#             finding tests/crawl/allowed.txt does not list (CRAWL_MINUTES bounds the walk)
# make gallery  build, then write the main screens at 720 and 1080 lines to build/gallery/
#             (scripts/make-gallery on the headless harness; docs/ui.md)
BUILD ?= build
BUILD_TYPE ?= Debug
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test build-release test-release bench asan fuzz fuzz-build gallery crawl clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

RUN_ARGS ?=
ARGS ?=
OFFLINE ?=

run: build
ifeq ($(OFFLINE),)
	BUILD=$(BUILD) scripts/run-box $(RUN_ARGS) $(ARGS)
else
	$(BUILD)/app/vimmera/vimmera $(RUN_ARGS) $(ARGS)
endif

# Which of the tests ctest runs: by default each test case in a process of its own (label "each");
# CTEST_SELECT='-LE each' runs each test program whole in one process, shuffled, instead
# (label "whole", seeded by GTEST_RANDOM_SEED; docs/testing.md).
CTEST_SELECT ?= -LE whole

test: build
	cd $(BUILD) && ctest -j $(JOBS) $(CTEST_SELECT) --output-on-failure --timeout 300

gallery: build
	BUILD=$(BUILD) scripts/make-gallery

CRAWL_MINUTES ?= 14
crawl: build
	BUILD=$(BUILD) tests/crawl/crawl.py --minutes $(CRAWL_MINUTES)

# The whole suite again with the optimiser on: a race or undefined behaviour that Debug hides
# fails here. Each test program runs whole and shuffled, so a test that leaves state behind for
# another fails here too. Without the benchmarks, which are no tests (make bench builds them
# optimised).
REL_BUILD ?= build-rel

build-release:
	$(MAKE) build BUILD=$(REL_BUILD) BUILD_TYPE=RelWithDebInfo CMAKE_FLAGS="-DVIMMERA_BENCH=OFF $(CMAKE_FLAGS)"

test-release:
	$(MAKE) test BUILD=$(REL_BUILD) BUILD_TYPE=RelWithDebInfo CMAKE_FLAGS="-DVIMMERA_BENCH=OFF $(CMAKE_FLAGS)" \
		CTEST_SELECT="-LE each"

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target benchmarks
	@for b in $$(find build-bench/bench -maxdepth 1 -type f -executable | sort); do echo "== $$b"; $$b || exit 1; done

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder
# of its own per build type: "make asan" (Debug) and "make asan BUILD_TYPE=RelWithDebInfo".
ASAN_BUILD = build-asan$(if $(filter Debug,$(BUILD_TYPE)),,-$(shell echo $(BUILD_TYPE) | tr A-Z a-z))

asan:
	$(MAKE) test BUILD=$(ASAN_BUILD) BUILD_TYPE=$(BUILD_TYPE) CMAKE_FLAGS=-DVIMMERA_SANITIZE=ON

# Every libFuzzer target for FUZZ_SECONDS each (clang, AddressSanitizer and UBSan).
FUZZ_SECONDS ?= 60
fuzz: fuzz-build
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

fuzz-build:
	@scripts/install-deps --fuzz
	CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVIMMERA_FUZZ=ON -DVIMMERA_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

clean:
	rm -rf $(BUILD) $(REL_BUILD) build-bench build-asan build-asan-* build-fuzz
