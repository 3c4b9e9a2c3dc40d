# The two commands of the README: `make run` and `make test`; `make bench` builds the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@./scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

# Everything a test run needs: the libraries, the program, the tools, the demo archive and the tests.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the game needs: the program, its libraries and the demo archive (and the builder that
# makes it); no tests and no benchmarks.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quellmark
	@./scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# The benchmark programs (build/bench/), which the other targets leave out.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD) build-*
