# SPDX-License-Identifier: MIT
# The set-up commands: `make test`, `make demo` and, for the Windows build, `make windows`
# and `make test-windows`. Each installs what is missing first.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CLANG_DIR := build/clang
FUZZ_DIR := build/fuzz
PACKAGE_DIR := build/package
WINDOWS_DIR := build/windows

.PHONY: all deps check-format check-license test test-clang release demo bench compare fuzz package check-package windows test-windows demo-windows format clean

all: test

deps:
	@scripts/install-deps

check-format: deps
	@scripts/check-format

check-license:
	@scripts/check-license

$(DEBUG_DIR)/build.ninja:
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON -DZORVIK_WERROR=ON -DBUILD_TESTING=ON -DZORVIK_BENCH=OFF

test: deps check-format check-license $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The same tests built by clang 14, warnings as errors (CI builds with both compilers).
$(CLANG_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVIK_WERROR=ON -DBUILD_TESTING=ON -DZORVIK_BENCH=OFF

test-clang: deps $(CLANG_DIR)/build.ninja
	cmake --build $(CLANG_DIR) -j $(JOBS)
	cd $(CLANG_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZORVIK_BENCH=ON

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

demo: release
	scripts/run-demo $(RELEASE_DIR)

bench: release
	scripts/run-bench $(RELEASE_DIR)

compare: release
	scripts/compare-tools $(RELEASE_DIR)

# Each fuzz target for FUZZ_SECONDS; a picture must decode within 2 GB (libFuzzer's
# -rss_limit_mb, said out loud for it).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_FUZZ=ON -DBUILD_TESTING=OFF -DZORVIK_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_script fuzz_picture fuzz_hive fuzz_managerfiles
	mkdir -p $(FUZZ_DIR)/corpus/script $(FUZZ_DIR)/corpus/picture $(FUZZ_DIR)/corpus/hive $(FUZZ_DIR)/corpus/managerfiles
	$(FUZZ_DIR)/fuzz/fuzz_script -max_total_time=$${FUZZ_SECONDS:-60} $(FUZZ_DIR)/corpus/script
	$(FUZZ_DIR)/fuzz/fuzz_picture -max_total_time=$${FUZZ_SECONDS:-60} -rss_limit_mb=2048 $(FUZZ_DIR)/corpus/picture
	$(FUZZ_DIR)/fuzz/fuzz_hive -max_total_time=$${FUZZ_SECONDS:-60} $(FUZZ_DIR)/corpus/hive
	$(FUZZ_DIR)/fuzz/fuzz_managerfiles -max_total_time=$${FUZZ_SECONDS:-60} $(FUZZ_DIR)/corpus/managerfiles

# The Debian package, from a release build installed under /usr with Debian's hardening
# flags (dpkg-buildflags, all of them), as a distribution would build it; no tests, no
# benchmarks.
$(PACKAGE_DIR)/build.ninja: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
$(PACKAGE_DIR)/build.ninja:
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DBUILD_TESTING=OFF -DZORVIK_BENCH=OFF

package: deps $(PACKAGE_DIR)/build.ninja
	cmake --build $(PACKAGE_DIR) -j $(JOBS) --target package

check-package: package
	scripts/check-package $(PACKAGE_DIR)

# The Windows programs, cross-built with MinGW-w64 (static runtime), and their tests run
# under Wine against a prefix holding the sample installation.
$(WINDOWS_DIR)/build.ninja:
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=ON -DZORVIK_WERROR=ON

windows: deps $(WINDOWS_DIR)/build.ninja
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The Windows window under Wine on the sample installation: build/demo-windows.png.
demo-windows: windows $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS) --target zorvik-samplehost
	scripts/run-demo-windows $(WINDOWS_DIR) $(DEBUG_DIR)

test-windows: windows $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS) --target zorvik-samplehost zorvik-cli
	scripts/test-windows $(WINDOWS_DIR) $(DEBUG_DIR) $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf build
