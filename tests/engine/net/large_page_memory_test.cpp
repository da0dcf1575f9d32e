// How many whole copies of a large page are made on its way from the transport to the parser
// and while it is parsed, counted with the address sanitizer's allocation hooks (no timing is
// involved).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>

#include "engine/app/settings.h"
#include "engine/net/download_object.h"
#include "engine/parse/bbs_html_parser.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "platform/net/http_cookie_storage.h"

#if defined(__SANITIZE_ADDRESS__)
#define QIMU_COUNTS_ALLOCATIONS 1
// The address sanitizer's runtime calls these on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace qimu {
namespace {

#if defined(QIMU_COUNTS_ALLOCATIONS)

// Allocations of at least `threshold` bytes made while counting is on: how many, and the most
// bytes they held at once.
struct BigAllocations {
  static constexpr size_t kSlots = 64;
  std::atomic<bool> on{false};
  size_t threshold = 0;
  std::mutex lock;
  const volatile void* pointers[kSlots] = {};
  size_t sizes[kSlots] = {};
  size_t count = 0, live = 0, peak = 0;

  void start(size_t bytes) {
    std::lock_guard guard(lock);
    threshold = bytes;
    count = live = peak = 0;
    std::fill(std::begin(pointers), std::end(pointers), nullptr);
    on = true;
  }
  void stop() { on = false; }
  // The peak from here on starts at what is held now.
  void restartPeak() {
    std::lock_guard guard(lock);
    peak = live;
  }
};

// Initialised before anything runs: the hooks must not allocate.
constinit BigAllocations gBig;
BigAllocations& big() { return gBig; }

void onMalloc(const volatile void* pointer, size_t size) {
  BigAllocations& b = big();
  if (!b.on || size < b.threshold) return;
  std::lock_guard guard(b.lock);
  for (size_t i = 0; i < BigAllocations::kSlots; ++i) {
    if (b.pointers[i]) continue;
    b.pointers[i] = pointer;
    b.sizes[i] = size;
    ++b.count;
    b.live += size;
    b.peak = std::max(b.peak, b.live);
    return;
  }
}

void onFree(const volatile void* pointer) {
  BigAllocations& b = big();
  if (!b.on || !pointer) return;
  std::lock_guard guard(b.lock);
  for (size_t i = 0; i < BigAllocations::kSlots; ++i) {
    if (b.pointers[i] != pointer) continue;
    b.pointers[i] = nullptr;
    b.live -= b.sizes[i];
    return;
  }
}

constexpr char kLargePage[] = "http://bbs.example.com/thread/large.html";

// A thread page of about `bytes` bytes in GBK.
std::string largeGBKPage(size_t bytes) {
  const std::string row = "<p>\xD6\xD0\xCE\xC4 one line of a post in a long thread</p>\n";
  std::string page = "<html><head><title>t</title></head><body>";
  page.reserve(bytes + 64);
  while (page.size() + row.size() < bytes) page += row;
  return page + "</body></html>";
}

class LargePageMemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    (void)installed;
  }
  void SetUp() override {
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
  }
  void TearDown() override {
    big().stop();
    RunLoop::main().runPending();
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> fake;
};

// The owner of a page request that parses the page when it arrives, noting the big
// allocations made up to each step.
struct PageOwner : DownloadObject {
  size_t countAtFinish = 0, peakAtFinish = 0, countWithBytes = 0, peakWithBytes = 0;
  // What the parse added: big allocations, and the most bytes they held at once.
  size_t countParsing = 0, peakParsing = 0;
  std::shared_ptr<BBSHtmlParser> parser;
  bool done = false;
  void requestFinished(HttpRequest&) override {
    countAtFinish = big().count, peakAtFinish = big().peak;
    auto body = needResponseData();
    countWithBytes = big().count, peakWithBytes = big().peak;
    const size_t held = big().live;
    big().restartPeak();
    if (body) parser = BBSHtmlParser::parserWithGBKData(*body);
    countParsing = big().count - countWithBytes, peakParsing = big().peak - held;
    done = true;
  }
  void requestFailed(HttpRequest&) override { done = true; }
};

TEST_F(LargePageMemoryTest, TheOwnerTakesALargePageWithoutACopy) {
  constexpr size_t kBytes = 12u << 20;
  fake->respond("GET", kLargePage,
                FakeResponse::text(largeGBKPage(kBytes), 200, "text/html; charset=gbk"));
  auto owner = std::make_shared<PageOwner>();
  big().start(kBytes / 2);
  ASSERT_TRUE(owner->startURLRequest(URL::parse(kLargePage)));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return owner->done; }, 60));
  big().stop();
  ASSERT_TRUE(owner->parser && owner->parser->htmlReadly());
  // Up to the owner: the bytes as delivered and the request's own; the restart check reads
  // them in place (decoding them took two more copies).
  EXPECT_LE(owner->peakAtFinish, 2 * kBytes + kBytes / 8);
  // Taking the bytes from the finished request allocates nothing of the page's size.
  EXPECT_EQ(owner->countWithBytes, owner->countAtFinish);
  EXPECT_EQ(owner->peakWithBytes, owner->peakAtFinish);
  // The parse makes one buffer of the page's size, the decoded text (sized for the worst case,
  // half as long again as the bytes): libxml2 reads the text a part at a time and keeps no
  // copy of its own.
  EXPECT_EQ(owner->countParsing, 1u);
  EXPECT_LE(owner->peakParsing, kBytes + kBytes / 2 + kBytes / 8);
  const double mb = 1 << 20;
  std::cout << "page " << kBytes / mb << " MB\n"
            << "  transport -> owner: " << owner->countAtFinish << " big allocations, peak "
            << owner->peakAtFinish / mb << " MB\n"
            << "  owner's bytes:      " << owner->countWithBytes << " big allocations, peak "
            << owner->peakWithBytes / mb << " MB\n"
            << "  parsing:            " << owner->countParsing << " big allocations, peak "
            << owner->peakParsing / mb << " MB\n";
}

#endif

}  // namespace
}  // namespace qimu
