# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# The two commands a new user needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

# The web engine behind visualizations cannot run sandboxed as root. Developer runs as root (this is
# how CI machines and containers run) switch its sandbox off for that run only; the app never does.
ifeq ($(shell id -u),0)
ROOT_ENV = QTWEBENGINE_DISABLE_SANDBOX=1
endif

.PHONY: run test bench live asan fuzz package package-check bootstrap clean

bootstrap:
	@scripts/bootstrap

run: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@echo "Starting tavrin-notch --demo"
	@$(ROOT_ENV) build/release/bin/tavrin-notch --demo

test: bootstrap
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)
	@# Any qmllint warning in the QML module fails the run.
	@cmake --build --preset debug --target tavrin_views_qmllint
	@ctest --test-dir build/debug --output-on-failure -j $(JOBS)

asan: bootstrap
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build/asan --output-on-failure -j $(JOBS) -L sanitize

# The Debian package of both programs, from the release build (PRESET=debug packages the test build,
# as CI does). The .deb lands in build/$(PRESET)/.
PRESET ?= release
package: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	@rm -f build/$(PRESET)/tavrin-notch_*.deb
	@cd build/$(PRESET) && cpack -G DEB >/dev/null
	@ls build/$(PRESET)/tavrin-notch_*.deb

# Installs the package with apt, runs the installed programs and removes it again (root only).
package-check: package
	@packaging/check-package build/$(PRESET)/tavrin-notch_*.deb

bench: bootstrap
	@cmake --preset release -DTAVRIN_BUILD_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@scripts/run-benchmarks

live: bootstrap
	@$(ROOT_ENV) scripts/live

fuzz: bootstrap
	@scripts/fuzz $(SECONDS_EACH)

clean:
	rm -rf build
