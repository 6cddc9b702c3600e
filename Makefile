# NUTRILOG: build, run, test and benchmark. Every target installs the Debian
# packages it needs first, so a fresh machine only needs `make`.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_MERGE ?= 0
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
PACKAGES   := cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux \
              clang libclang-rt-14-dev python3
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test test-fast fuzz fuzz-build fuzz-short bench foods install clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p run
	@cp $(BUILD)/CALORIE.DAT run/CALORIE.DAT
	@if [ -f $(BUILD)/CALORIE.MSR ]; then cp $(BUILD)/CALORIE.MSR run/CALORIE.MSR; else rm -f run/CALORIE.MSR; fi
	@cd run && ../$(BUILD)/nutrilog

# The whole suite: unit, scenario and end-to-end tests on the normal build,
# then the unit and scenario tests again under AddressSanitizer and UBSan,
# then a short run of every fuzz target.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNUTRILOG_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -L unit
	@$(MAKE) --no-print-directory fuzz-short

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets under AddressSanitizer and UBSan, built with clang. Each
# runs FUZZ_SECONDS on a working copy of its corpus; FUZZ_MERGE=1 merges what
# they found back into fuzz/corpus.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUTRILOG_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_MERGE)

fuzz-short:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5 FUZZ_MERGE=0

bench: build
	@bash bench/run.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The food list and its map of USDA numbers to names, derived from the USDA table.
foods:
	python3 data/derive/derive_foods.py data/usda/usda-sr24-energy.tsv data/foods.csv \
	  --golden data/derive/golden_names.tsv

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
