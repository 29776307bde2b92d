# Two everyday commands: `make run` and `make test` (see README.md).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
# When set, Ninja starts no further compiler while the machine's load is above
# it, so that a build beside a running test suite leaves the tests their share.
LOAD ?=
NINJA_LOAD = $(if $(LOAD),-- -l $(LOAD))
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: setup configure configure-asan build build-asan run test test-asan fuzz clean

setup:
	@sh tools/setup/install-deps.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) $(NINJA_LOAD)

run: build
	@if [ -x $(BUILD_DIR)/game ]; then \
		cd $(BUILD_DIR)/run && ../game; \
	else \
		echo "There is nothing to start yet: the game's program entry is not built."; \
	fi

test: build
	@sh tools/setup/run-tests.sh $(BUILD_DIR) $(JOBS)

configure-asan: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug

build-asan: configure-asan
	cmake --build $(ASAN_DIR) -j $(JOBS) $(NINJA_LOAD)

test-asan: build-asan
	@sh tools/setup/run-tests.sh $(ASAN_DIR) $(JOBS)

# Runs one libFuzzer target for FUZZ_SECONDS, e.g. `make fuzz FUZZ=fuzz_value_script`.
fuzz: setup
	@if [ -z "$(FUZZ)" ]; then echo "Name the target: make fuzz FUZZ=fuzz_<name> (see tests/fuzz/)"; exit 1; fi
	CXX=clang++ CC=clang cmake -S . -B $(FUZZ_DIR) -G Ninja -DENABLE_LIBFUZZER=ON -DBUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ)
	mkdir -p $(FUZZ_DIR)/corpus/$(FUZZ)
	$(FUZZ_DIR)/tests/$(FUZZ) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_DIR)/corpus/$(FUZZ) tests/fuzz/seeds/$(FUZZ)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
