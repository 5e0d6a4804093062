# The commands of the README: `make install PREFIX=DIR`, `make run` and
# `make test`; `make check` is the quick loop of build and tests for a
# prepared machine; `make bench` times the program against reference tools
# (bench/run_benchmarks.py).
# Each target installs only the package sets it needs (scripts/install-deps):
# `make run` and `make demo` what the two programs need, `make test` the test
# and packaging tools too, `make bench` and `make fuzz-smoke` their own.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where `make install` puts both programs (PREFIX/bin) and what comes with
# them; a relative PREFIX is taken from the repository root.
PREFIX ?= /usr/local
# WERROR=ON turns every compiler warning into an error (CI builds so).
WERROR ?= OFF
# BENCHMARKS=ON builds the benchmarks of bench/ too; `make bench` sets it.
BENCHMARKS ?= OFF
MAKEFLAGS += --no-print-directory

.PHONY: deps deps-test deps-bench configure configure-tests program programs build run install test check \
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

# Both programs (and their module): what `make run` and `make demo` need.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qvxkeywords qvxkeywords-cli

# Everything: the programs and their tests, and the benchmarks with BENCHMARKS=ON.
build: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)

# Says where the command line is, then starts the window.
run: programs
	@./scripts/run-program $(BUILD)/qvxkeywords $(BUILD)/qvxkeywords-cli

# Both programs with everything an installation carries, below PREFIX, from
# a build tree of their own without the tests: it is configured for PREFIX,
# since the desktop entry names the launcher by its installed path, and its
# install target relinks the programs with their installed run path.
INSTALL_BUILD ?= $(BUILD)/install
install: deps
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DQVX_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) \
	  -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX)) >/dev/null
	@cmake --build $(INSTALL_BUILD) -j $(JOBS) --target install
	@echo "qvxkeywords and qvxkeywords-cli are in $(abspath $(PREFIX))/bin"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The edit-compile-test loop: builds everything and runs the unit, command-line
# and lint tests, with no apt-get, no npm and no package build. A test that
# needs npm's packages runs once `make test` has installed them.
NPM_TESTS_WAITING = $(if $(wildcard tests/cli/lsp/node/node_modules/.package-lock.json),,lsp_protocol)
check:
	@$(CONFIGURE) -DQVX_REQUIRE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(unit|cli|lint)$$' \
	  $(if $(NPM_TESTS_WAITING),-E '^($(NPM_TESTS_WAITING))$$')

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
