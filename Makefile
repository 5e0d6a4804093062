# The two commands of the README: `make run` and `make test`; `make bench`
# times the program against reference tools (bench/run_benchmarks.py).
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns every compiler warning into an error (CI builds so).
WERROR ?= OFF
MAKEFLAGS += --no-print-directory

.PHONY: deps configure program build run test bench format demo package clean

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) >/dev/null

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

bench: build
	@python3 bench/run_benchmarks.py $(BUILD) --json $(BUILD)/bench-results.json

# Formats every C and C++ file as CI expects (scripts/check-format checks).
format:
	@./scripts/check-format --fix

demo: build
	@./scripts/demo $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
