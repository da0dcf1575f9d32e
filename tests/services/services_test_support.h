/*
 * Gives service tests a common starting state and a way to read back what the outbox wrote. The
 * fixture resets the shared services before and after each test, and the environment helper puts a
 * variable back when its scope ends.
 */
#pragma once
// A fresh home, a manual clock and services as a new process has them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"

namespace qimu::test {

class ServicesTest : public ::testing::Test {
 protected:
  // Members are built before this body and destroyed after the destructor's body, so home_ and
  // clock_ exist during both resets.
  ServicesTest() { PlatformServices::shared().resetForTesting(); }
  ~ServicesTest() override { PlatformServices::shared().resetForTesting(); }

  // The JSON lines of <home>/Outbox/<kind>.jsonl, parsed.
  static std::vector<Value> outboxLines(const std::string& kind) {
    std::vector<Value> lines;
    auto data = FileManager::defaultManager().contentsAtPath(Outbox::folderPath() + "/" + kind +
                                                            ".jsonl");
    // A missing file reads the same as one without records: an empty list.
    if (!data) return lines;
    std::string text(data->begin(), data->end());
    size_t start = 0;
    // Only text closed by a line break counts as a line. For "{}\n{" the first break is at 2,
    // start becomes 3 and the loop ends; 3 is not the size 4, so the check after the loop fails.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::optional<Value> line = jsonParse(std::string_view(text).substr(start, end - start));
      EXPECT_TRUE(line.has_value());
      if (line) lines.push_back(*line);
    }
    EXPECT_EQ(start, text.size()) << "the last line is not whole";
    return lines;
  }

  ScopedTestHome home_;
  ScopedManualClock clock_;
};

// Sets an environment variable for the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The value is copied at once, since the pointer from getenv may not outlive the setenv below.
    if (const char* old = ::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was not set before is removed, not left empty. Scopes for the same name must
  // end in reverse order, as each puts back what it found.
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace qimu::test
