#pragma once
// A fresh application context with a temporary home for the store tests (so fresh user
// defaults, settings and shared stores), and helpers to make thread items and to look at what
// the user defaults hold.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/model/bbs_item.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/user_defaults.h"

namespace qimu::test {

class StoreTest : public ::testing::Test {
 protected:
  // What a new process would see: every shared object and the user defaults reload.
  void restart() { home_.restart(); }

  // A thread item with a distinct reading state derived from `n`.
  static BBSItemPtr item(const std::string& url, int n = 1) {
    auto it = BBSItem::create();
    it->urlString = url;
    it->title = "title " + url;
    it->author = "author" + std::to_string(n);
    it->mLastPageIndex = n;
    it->mLastAccessURL = url + "?page=" + std::to_string(n);
    it->setMAccessNumber(static_cast<uint64_t>(n) * 1000);
    it->setMReplyNumber(static_cast<uint64_t>(n) * 10);
    it->mTotalPages = n + 5;
    it->mLastScrollOffset = n * 7;
    return it;
  }

  static std::vector<std::string> urls(const std::vector<BBSItemPtr>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry->urlString.value_or("<nil>"));
    return out;
  }

  static Data archiveOf(const Value& root) {
    auto data = archivedDataWithRootObject(root);
    EXPECT_TRUE(data.has_value());
    return data ? *data : Data();
  }

  static UserDefaults& defaults() { return UserDefaults::standard(); }

 private:
  ScopedTestHome home_;
};

}  // namespace qimu::test
