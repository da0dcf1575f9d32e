# The two commands a newcomer needs are in README.md; the rest are for developers.
JOBS ?= $(shell nproc)

.PHONY: deps build run demo test tsan bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# The application in the browser display, against the bundled sample site, which `qimu` starts
# on a free loopback port; it prints the address to open and runs until Ctrl-C. Its home
# (settings, favourites, history) stays under build/.
run: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target qimu
	QIMU_HOME="$${QIMU_HOME:-$(CURDIR)/build/run-home}" build/release/app/qimu

# The main road against the bundled sample site, which `qimu demo` starts on a free loopback
# port and stops again. The demo's home (settings, reading history) stays under build/.
demo: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target qimu
	QIMU_HOME="$${QIMU_HOME:-$(CURDIR)/build/demo-home}" build/release/app/qimu demo

test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every test program under ThreadSanitizer.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: build
	@set -e; for b in build/release/bench/qimu_bench_*; do [ -x "$$b" ] && "$$b"; done; true

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build/fuzz/corpus/page_parsers && cp -n sample-site/pages/bbs.example.com/*.html build/fuzz/corpus/page_parsers/ && build/fuzz/fuzz/qimu_fuzz_page_parsers -max_total_time=60 -artifact_prefix=build/fuzz/ build/fuzz/corpus/page_parsers

clean:
	rm -rf build
