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

fuzz: deps
	scripts/configure fuzz
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build/fuzz/corpus/page_parsers && cp -n sample-site/pages/bbs.example.com/*.html build/fuzz/corpus/page_parsers/ && build/fuzz/fuzz/qimu_fuzz_page_parsers -max_total_time=60 -artifact_prefix=build/fuzz/ build/fuzz/corpus/page_parsers

clean:
	rm -rf build
