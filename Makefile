# The two commands a newcomer needs are in README.md; the rest are for developers.
JOBS ?= $(shell nproc)

.PHONY: deps build run demo test tsan bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	scripts/configure release
	cmake --build --preset release -j $(JOBS)

# The application in the browser display, against the bundled sample site, which `qimu` starts
# on a free loopback port; it prints the address to open and runs until Ctrl-C. Its home
# (settings, favourites, history) stays under build/.
run: deps
	scripts/configure release
	cmake --build --preset release -j $(JOBS) --target qimu
	QIMU_HOME="$${QIMU_HOME:-$(CURDIR)/build/run-home}" build/release/app/qimu

# The main road against the bundled sample site, which `qimu demo` starts on a free loopback
# port and stops again. The demo's home (settings, reading history) stays under build/.
demo: deps
	scripts/configure release
	cmake --build --preset release -j $(JOBS) --target qimu
	QIMU_HOME="$${QIMU_HOME:-$(CURDIR)/build/demo-home}" build/release/app/qimu demo

# A test that fails is tried once more (a browser check can meet a slow machine); the end of
# the run names every test that passed only on its second try (scripts/run-ctest).
test: deps
	scripts/configure asan
	cmake --build --preset asan -j $(JOBS)
	scripts/run-ctest --preset asan -j $(JOBS)

# Every test program under ThreadSanitizer.
tsan: deps
	scripts/configure tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: build
	@set -e; for b in build/release/bench/qimu_bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz target (fuzz/<name>_fuzz.cpp) for FUZZ_SECONDS each, from its seeds: its own
# under fuzz/corpus/<name>/ and the repository's files named by FUZZ_SEEDS_<name>
# (scripts/fuzz-run). A crash stops the run and leaves its input in build/fuzz/<name>-crash-*.
# The fuzz tree's includes are checked against its links first.
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
FUZZ_SEEDS_page_parsers := sample-site/pages/bbs.example.com tests/fixtures/thread/damaged
FUZZ_SEEDS_json := sample-site/ads/sample-ads.json
FUZZ_SEEDS_property_list := app/resources/SMICONS.plist app/resources/BBSComwords.plist \
  sample-site/pages/conf.example.com/apps/org.qimu.qimu/conf.plist
FUZZ_SEEDS_charsets := tests/fixtures/charset
FUZZ_SEEDS_weather := tests/fixtures/weather

fuzz: deps
	scripts/configure fuzz
	cmake --build --preset fuzz -j $(JOBS) --target $(addprefix qimu_fuzz_,$(FUZZ_TARGETS))
	scripts/check-layers --targets build/fuzz/qimu-layers.txt --source .
	@set -e; $(foreach name,$(FUZZ_TARGETS),scripts/fuzz-run $(name) $(FUZZ_SECONDS) $(FUZZ_SEEDS_$(name));)

clean:
	rm -rf build
