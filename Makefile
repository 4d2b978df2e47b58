# A thin front over CMake: make run, make test, make bench.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS ?=

.PHONY: all deps build run test lint bench package screenshots check-sanitizers format \
	format-check translations check-translations clean

all: build

build:
	scripts/install-deps build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run:
	scripts/install-deps run
	$(MAKE) build
	$(BUILD)/bin/joltmate

test:
	scripts/install-deps test
	$(MAKE) build
	scripts/run-tests $(BUILD) $(JOBS) $(ARGS)

# qmllint over the views' module (Joltmate.Views); any warning fails.
lint:
	scripts/install-deps lint
	$(MAKE) build
	cmake --build $(BUILD) --target joltmate_views_qmllint

# A .deb in $(BUILD)/ (CPack).
package:
	scripts/install-deps package
	$(MAKE) build
	cmake --build $(BUILD) --target package

# The settings window on each tab, the tray panel and the welcome window, as PNG files
# under $(BUILD)/screenshots, in English; with LANG given here (make screenshots
# LANG=de_DE.UTF-8), in that language under $(BUILD)/screenshots/de_DE.UTF-8.
ifeq ($(origin LANG),command line)
SCREENSHOT_LANG := $(LANG)
SCREENSHOT_DIR := $(CURDIR)/$(BUILD)/screenshots/$(LANG)
else
SCREENSHOT_LANG := C.UTF-8
SCREENSHOT_DIR := $(CURDIR)/$(BUILD)/screenshots
endif
screenshots:
	scripts/install-deps test
	$(MAKE) build
	JOLTMATE_RIG_LANG=$(SCREENSHOT_LANG) JOLTMATE_DATA_DIR=$(CURDIR)/$(BUILD)/share/joltmate \
		tests/rig/run-test --needs x11 -- $(BUILD)/bin/joltmate-screenshots $(SCREENSHOT_DIR)
	JOLTMATE_RIG_LANG=$(SCREENSHOT_LANG) JOLTMATE_DATA_DIR=$(CURDIR)/$(BUILD)/share/joltmate \
		tests/rig/run-test --needs x11 -- $(BUILD)/bin/joltmate-tray-screenshots $(SCREENSHOT_DIR)
	# Small screens, offscreen: 1366x768 less a 32-pixel panel; 1366x900 at scale 2.
	JOLTMATE_RIG_LANG=$(SCREENSHOT_LANG) JOLTMATE_DATA_DIR=$(CURDIR)/$(BUILD)/share/joltmate \
		tests/rig/run-test -- $(BUILD)/bin/joltmate-screenshots $(SCREENSHOT_DIR) \
		small-1366x768-panel \
		-platform offscreen:configfile=$(CURDIR)/tests/Views/support/screen-laptop-with-panel.json
	QT_SCALE_FACTOR=2 JOLTMATE_RIG_LANG=$(SCREENSHOT_LANG) \
		JOLTMATE_DATA_DIR=$(CURDIR)/$(BUILD)/share/joltmate \
		tests/rig/run-test -- $(BUILD)/bin/joltmate-screenshots $(SCREENSHOT_DIR) \
		small-1366x900-scale2 \
		-platform offscreen:configfile=$(CURDIR)/tests/Views/support/screen-laptop.json

# Brings translations/*.ts up to date with the texts in the sources (then translate the
# new ones, marked unfinished, in each file).
translations:
	scripts/install-deps build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target update_translations

# Fails when a text has no finished German or French translation.
check-translations:
	scripts/install-deps build
	scripts/check-translations

check-sanitizers:
	scripts/install-deps test
	$(MAKE) build BUILD=$(ASAN_BUILD) CMAKE_FLAGS="-DJOLTMATE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
	scripts/run-tests $(ASAN_BUILD) $(JOBS) $(ARGS)

bench:
	scripts/install-deps bench
	$(MAKE) build CMAKE_FLAGS="-DJOLTMATE_BENCH=ON"
	scripts/run-benchmarks $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	scripts/install-deps build
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
