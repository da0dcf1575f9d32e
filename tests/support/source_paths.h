#pragma once
// Where a test finds the project's own files: the source tree and its test fixtures
// (`std::string(QIMU_FIXTURES_DIR) + "/thread/..."`, `fs::path(QIMU_SOURCE_DIR) / "app"`).
// The checkout's path is compiled into source_paths.cpp alone: every other test object then
// compiles alike in every checkout, and the shared compiler cache serves it to all of them.
// Every test program includes this header first (qimu_test_area).
#include <string>

namespace qimu::test {

// The checkout's top folder and its tests/fixtures, as absolute paths.
const std::string& sourceDir();
const std::string& fixturesDir();

}  // namespace qimu::test

#define QIMU_SOURCE_DIR (::qimu::test::sourceDir())
#define QIMU_FIXTURES_DIR (::qimu::test::fixturesDir())
