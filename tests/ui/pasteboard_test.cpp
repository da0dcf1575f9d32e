/*
 * Checks the general pasteboard as a store of items, each a dictionary from type name to value.
 * One test writes text, a picture and raw bytes in turn and sees each write push out the last; the
 * other puts in two items at once and sees which of them answers for a type.
 */
#include "platform/ui/ui_pasteboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

namespace qimu {
namespace {

// The general pasteboard is one shared object, so it is emptied before and after each test to keep
// contents from passing between them.
class PasteboardTest : public ::testing::Test {
 protected:
  UIPasteboard& board = UIPasteboard::generalPasteboard();
  void SetUp() override { board.setItems({}); }
  void TearDown() override { board.setItems({}); }
};

TEST_F(PasteboardTest, EachWriteReplacesEverythingAndCounts) {
  // Taken as a starting point because the shared count carries on from earlier writes.
  const long before = board.changeCount();
  board.setString("复制的文字");
  EXPECT_EQ(board.string(), "复制的文字");
  EXPECT_EQ(board.pasteboardTypes(), (std::vector<std::string>{"public.utf8-plain-text"}));
  const std::string text = "复制的文字";
  // The data is the string's plain UTF-8 bytes with no terminator: five characters of three bytes
  // each, 15 in all.
  EXPECT_EQ(board.dataForPasteboardType("public.utf8-plain-text"), Data(text.begin(), text.end()));

  const UIImage picture = testing::testImage(3, 2);
  board.setImage(picture);
  EXPECT_FALSE(board.string().has_value()) << "the text went with the last write";
  ASSERT_TRUE(board.image().has_value());
  EXPECT_EQ(board.image()->width(), 3);
  EXPECT_EQ(board.image()->height(), 2);
  EXPECT_TRUE(board.containsPasteboardTypes({"public.jpeg", "public.png"}));

  board.setData(Data{1, 2, 3}, "com.example.bytes");
  EXPECT_EQ(board.dataForPasteboardType("com.example.bytes"), (Data{1, 2, 3}));
  EXPECT_FALSE(board.image().has_value());
  EXPECT_FALSE(board.dataForPasteboardType("public.png").has_value());

  // The type is a picture's but the bytes do not decode, so image() must give nothing instead of
  // failing.
  board.setData(Data{1, 2, 3}, "public.png");
  EXPECT_FALSE(board.image().has_value()) << "bytes that are no picture give none";

  board.setString(std::nullopt);
  EXPECT_EQ(board.numberOfItems(), 0);
  // Five writes since the start: text, picture, bytes, bytes posing as a picture, and the empty
  // string value, which clears the items and still counts.
  EXPECT_EQ(board.changeCount(), before + 5);
}

TEST_F(PasteboardTest, TheFirstItemWithATypeAnswers) {
  Dictionary archive;
  archive.set("WebResourceMIMEType", Value("image/jpeg"));
  Dictionary first, second;
  first.set("public.utf8-plain-text", Value("选中的文字"));
  second.set("Apple Web Archive pasteboard type", Value(archive));
  second.set("public.utf8-plain-text", Value("second"));
  board.setItems({first, second});
  EXPECT_EQ(board.numberOfItems(), 2);
  EXPECT_EQ(board.string(), "选中的文字");
  // The first item lacks this type, so the search goes on to the second; both have text, and there
  // the first one wins.
  EXPECT_EQ(board.valueForPasteboardType("Apple Web Archive pasteboard type"), Value(archive));
  EXPECT_TRUE(board.valueForPasteboardType("public.png").isAbsent());
  EXPECT_EQ(board.items().at(1), second);
}

}  // namespace
}  // namespace qimu
