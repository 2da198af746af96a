# The two commands a newcomer needs:
#   make play   installs what is missing, builds, and opens the game
#   make test   installs what is missing, builds, and runs every test
# Both work on a fresh Debian 12 machine.
#
# The browser build: `make web` writes the page to build/web/, `make play-web` builds it and
# serves it on 127.0.0.1 (the address is printed), `make test-web` runs it in headless Chromium
# (part of `make test`).

JOBS ?= $(shell nproc)
PRESET_DIR = build/default

.PHONY: play test deps build build-asan test-asan fuzz bench fairness randplay reliability clean web play-web test-web web-test-deps measure-web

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
	$(MAKE) test-web

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan --output-on-failure -j $(JOBS) -LE slow

fuzz: deps
	./scripts/run-fuzzers.sh

# Every reliability campaign at full length, with its figures (docs/reliability.md); make test
# runs their short fixed-seed slices.
reliability: build build-asan
	./scripts/run-reliability.sh

# Every legal move of every reachable position of every shipped board, through the whole game, at
# two paces and four frame rates (tools/fairness/README.md). Hours on a few cores.
fairness: build
	./$(PRESET_DIR)/tools/fairness/fairness --jobs $(JOBS) --strict

bench: build
	./scripts/run-benchmarks.sh

# The randomized player's long campaign (1,000,000 steps; tools/randplay/README.md).
randplay: build
	./scripts/run-randplay.sh

# Debian's emscripten wants Debian's python (another python3 may come first on PATH) and its
# optimiser finds acorn through NODE_PATH.
WEB_ENV = EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
WEB_BUILD_DIR = build/web-cmake

web: deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

play-web: web
	./scripts/serve-web.py $(if $(PORT),--port $(PORT))

# The browser tests' npm packages, exactly as the lock file pins them; no browser is downloaded
# (the tests drive Debian's chromium).
web-test-deps: deps
	cd tests/web && if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then \
	  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts && touch node_modules; fi

test-web: web web-test-deps
	cd tests/web && node --test --test-concurrency=1

# The web build's size, first frame and logic time in headless chromium (reported, not asserted).
measure-web: web web-test-deps
	cd tests/web && node measure.mjs

clean:
	rm -rf build
