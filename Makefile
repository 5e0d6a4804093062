# The two commands of the README: `make run` and `make test`; `make bench`
# times the program against reference tools (bench/run_benchmarks.py).
# Each target installs only the package sets it needs (scripts/install-deps):
# `make run` and `make demo` what the two programs need, `make test` the test
# and packaging tools too, `make bench` and `make fuzz-smoke` their own.
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns every compiler warning into an error (CI builds so).
WERROR ?= OFF
# BENCHMARKS=ON builds the benchmarks of bench/ too; `make bench` sets it.
BENCHMARKS ?= OFF
MAKEFLAGS += --no-print-directory

.PHONY: deps deps-test deps-bench configure configure-tests program programs build run test \
        test-sanitize fuzz-build fuzz-smoke bench format demo screenshot package clean

deps:
	@./scripts/install-deps run

deps-test:
	@./scripts/install-deps test package

deps-bench:
	@./scripts/install-deps bench

# Without GoogleTest the tests are left out of the build tree; the targets
# that run them ask for them, so a missing package fails the configuration.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) -DQVX_BENCHMARKS=$(BENCHMARKS)

configure: deps
	@$(CONFIGURE) >/dev/null

configure-tests: deps-test
	@$(CONFIGURE) -DQVX_REQUIRE_TESTS=ON >/dev/null

# The program alone: what `make run` needs.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qvxkeywords

# Both programs: what `make demo` needs.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qvxkeywords qvxkeywords-cli

# Everything: the programs and their tests, and the benchmarks with BENCHMARKS=ON.
build: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)

run: program
	@./scripts/run-program $(BUILD)/qvxkeywords

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: BENCHMARKS = ON
bench: deps-bench build
	@python3 bench/run_benchmarks.py $(BUILD) --json $(BUILD)/bench-results.json

# The unit and retrieval tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, in their own build folder. Leak checks are on;
# the suppressions cover only the window toolkit's libraries, which the core's
# tests never load.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps-test
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_SANITIZE=ON -DQVX_REQUIRE_TESTS=ON \
	  -DQVX_BENCHMARKS=OFF \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L '^(unit|retrieval)$$'

# The libFuzzer targets of fuzz/ (clang, with both sanitizers); fuzz-smoke
# runs each for FUZZ_SECONDS from its seeds and reports the executions.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz-build:
	@./scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQVX_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz-smoke: fuzz-build
	@./fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Formats every C and C++ file as CI expects (scripts/check-format checks).
format:
	@./scripts/check-format --fix

# The two programs, then the sample archive served to them (scripts/demo).
demo: programs
	@./scripts/install-deps demo
	@./scripts/demo $(BUILD)

# The README's screenshot, docs/screenshot-export.png, taken anew from the
# real window on a private Xvfb screen after Refresh and Export on the sample
# sources (scripts/take-screenshot). Not part of `make test`.
screenshot: program
	@./scripts/install-deps screenshot
	@python3 scripts/take-screenshot $(BUILD)/qvxkeywords docs/screenshot-export.png

# The Debian package and its -dbgsym package, built by dpkg-buildpackage
# from debian/ (hardened flags from dpkg-buildflags) in a copy of the sources
# below $(PACKAGE_BUILD), where the .deb files land.
PACKAGE_BUILD ?= $(BUILD)/package
package:
	@./scripts/install-deps package
	@./scripts/make-package $(PACKAGE_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
