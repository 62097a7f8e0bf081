# The set-up commands: `make run` builds and starts norvo, `make edit` builds and starts lispedit,
# `make test` builds and runs every test. `make` alone builds the release programs into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all run edit test check-tools sanitize stress clean format bench install deb

all: check-tools $(BUILD)/Makefile
	@$(MAKE) --no-print-directory -C $(BUILD) -j$(JOBS)

$(BUILD)/Makefile:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

run: all
	@$(BUILD)/norvo

edit: all
	@$(BUILD)/lispedit

test: all
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Checked builds: sanitizers, and collection at every allocation.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS="-DNORVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

stress:
	@$(MAKE) --no-print-directory test BUILD=build-stress CMAKE_FLAGS="-DNORVO_GC_STRESS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo"

# Installs norvo, lispedit, the help file and both manual pages under PREFIX, staged below
# DESTDIR when that is set.
install: all
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of both programs, in $(BUILD).
deb: all
	@command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps is missing: install the Debian package dpkg-dev"; exit 1; }
	@cd $(BUILD) && cpack -G DEB

bench: all
	@bench/run
	@bench/terminal
	@bench/run_lispedit
	@bench/image

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-stress

check-tools:
	@command -v cmake >/dev/null || { echo "cmake is missing: install the Debian package cmake"; exit 1; }
	@command -v g++ >/dev/null || { echo "g++ is missing: install the Debian package g++"; exit 1; }
	@command -v python3 >/dev/null || { echo "python3 is missing: install the Debian package python3"; exit 1; }
	@test -f /usr/include/gtest/gtest.h || { echo "GoogleTest is missing: install the Debian package libgtest-dev"; exit 1; }
	@command -v tmux >/dev/null || { echo "tmux is missing: install the Debian package tmux"; exit 1; }
	@test -f /usr/include/ncursesw/curses.h || { echo "ncursesw is missing: install the Debian package libncurses-dev"; exit 1; }
