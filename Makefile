# The two commands a newcomer needs:
#   make play   installs what is missing, builds, and opens the game
#   make test   installs what is missing, builds, and runs every test
# Both work on a fresh Debian 12 machine.

JOBS ?= $(shell nproc)
PRESET_DIR = build/default

.PHONY: play test deps build build-asan test-asan fuzz bench fairness randplay clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

play: build
	./$(PRESET_DIR)/src/app/snarlix $(ARGS)

test: build
	ctest --test-dir $(PRESET_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) fuzz

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan --output-on-failure -j $(JOBS) -LE slow

fuzz: deps
	./scripts/run-fuzzers.sh

# Every legal move of every reachable position of every shipped board, through the whole game, at
# two paces and four frame rates (tools/fairness/README.md). Hours on a few cores.
fairness: build
	./$(PRESET_DIR)/tools/fairness/fairness --jobs $(JOBS) --strict

bench: build
	./scripts/run-benchmarks.sh

# The randomized player's long campaign (1,000,000 steps; tools/randplay/README.md).
randplay: build
	./scripts/run-randplay.sh

clean:
	rm -rf build
