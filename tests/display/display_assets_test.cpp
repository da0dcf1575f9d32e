// The pictures the page loads: one the screen no longer shows is still served a while, since a
// page that applies a change a moment late (or a batch of changes) still asks for it.
#include <gtest/gtest.h>

#include "platform/display/display_assets.h"

namespace qimu {
namespace {

Data bytesOf(size_t size, uint8_t fill) {
  return Data(size, fill);
}

TEST(DisplayAssetsTest, APictureLetGoIsServedAWhileThenDropped) {
  DisplayAssets assets;
  const std::string first = assets.addImage("image/png", bytesOf(10, 1));
  const std::string second = assets.addImage("image/png", bytesOf(10, 2));
  assets.keepOnly({first, second}, {}, 100);

  // The screen moved on to the second picture only: the first is still there for a late page,
  // even after many looks at the screen in a short while (an animation).
  for (int look = 0; look < 200; ++look) assets.keepOnly({second}, {}, 101 + look * 0.01);
  ASSERT_TRUE(assets.image(first));
  EXPECT_EQ(*assets.image(first)->bytes, std::string(10, '\1'));

  // Shown again before its time ran out: kept as long as it shows, and afresh after.
  assets.keepOnly({first, second}, {}, 101 + DisplayAssets::kLetGoPictureSeconds);
  assets.keepOnly({first, second}, {}, 500);
  EXPECT_TRUE(assets.image(first));
  assets.keepOnly({second}, {}, 600);
  assets.keepOnly({second}, {}, 600 + DisplayAssets::kLetGoPictureSeconds);
  EXPECT_TRUE(assets.image(first));
  assets.keepOnly({second}, {}, 600.5 + DisplayAssets::kLetGoPictureSeconds);
  EXPECT_FALSE(assets.image(first));
  EXPECT_TRUE(assets.image(second)) << "what the screen shows stays";
}

TEST(DisplayAssetsTest, PicturesLetGoBeyondTheirBytesGoOldestFirst) {
  DisplayAssets assets(250);
  const std::string a = assets.addImage("image/png", bytesOf(100, 1));
  const std::string b = assets.addImage("image/png", bytesOf(100, 2));
  const std::string c = assets.addImage("image/png", bytesOf(100, 3));
  const std::string shown = assets.addImage("image/png", bytesOf(1000, 4));
  assets.keepOnly({a, b, c, shown}, {}, 1);
  assets.keepOnly({b, c, shown}, {}, 2);
  assets.keepOnly({c, shown}, {}, 3);
  EXPECT_TRUE(assets.image(a));
  EXPECT_TRUE(assets.image(b));
  // The third let go passes the bytes allowed: the one let go first goes.
  assets.keepOnly({shown}, {}, 4);
  EXPECT_FALSE(assets.image(a));
  EXPECT_TRUE(assets.image(b));
  EXPECT_TRUE(assets.image(c));
  EXPECT_TRUE(assets.image(shown)) << "pictures on screen count for nothing";
}

TEST(DisplayAssetsTest, AWebViewsDocumentGoesWithItsView) {
  DisplayAssets assets;
  const auto frame = assets.setWebDocument(7, "<p>x</p>");
  assets.keepOnly({}, {7}, 1);
  EXPECT_TRUE(assets.isWebFrameKey(7, frame.key));
  assets.keepOnly({}, {}, 2);
  EXPECT_FALSE(assets.webFrame(7));
  EXPECT_FALSE(assets.isWebFrameKey(7, frame.key));
  EXPECT_FALSE(assets.webFrameOfKey(7, frame.key));
}

// A page that asks for a document just as the next one replaces it is given it (no 403 in the
// person's console); only the document now speaks for the frame.
TEST(DisplayAssetsTest, AReplacedDocumentIsStillGivenButNoLongerSpeaksForTheFrame) {
  DisplayAssets assets;
  const auto first = assets.setWebDocument(7, "<p>page 1</p>");
  const auto second = assets.setWebDocument(7, "<p>page 2</p>");
  ASSERT_NE(first.key, second.key);
  auto given = assets.webFrameOfKey(7, first.key);
  ASSERT_TRUE(given);
  EXPECT_EQ(*given->snapshot, "<p>page 1</p>");
  EXPECT_EQ(*assets.webFrameOfKey(7, second.key)->snapshot, "<p>page 2</p>");
  EXPECT_FALSE(assets.isWebFrameKey(7, first.key));
  EXPECT_TRUE(assets.isWebFrameKey(7, second.key));
  EXPECT_FALSE(assets.webFrameOfKey(7, std::string(first.key.size(), '0')));
  EXPECT_FALSE(assets.webFrameOfKey(8, first.key)) << "a key is its view's only";
  // Only the one before: a third document lets the first go.
  assets.setWebDocument(7, "<p>page 3</p>");
  EXPECT_FALSE(assets.webFrameOfKey(7, first.key));
  EXPECT_TRUE(assets.webFrameOfKey(7, second.key));
}

}  // namespace
}  // namespace qimu
