# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: deps configure program build run test demo package clean

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The program alone: what `make run` needs.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qvxkeywords

# Everything: the program, its tests and benchmarks.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: program
	@./scripts/run-program $(BUILD)/qvxkeywords

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@./scripts/demo $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
