// The allocation functions libxml2 is given: small blocks of a scope from its arena, everything
// else from the C library, and blocks of an arena gone with it.
#include "platform/foundation/libxml_arena.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace qimu {
namespace {

using Arena = LibxmlArena;

TEST(LibxmlArenaTest, SmallBlocksOfAScopeLieInItsArenaUntilItGoes) {
  void* before = Arena::allocate(64);
  EXPECT_FALSE(Arena::owns(before));
  void* kept = nullptr;
  void* large = nullptr;
  char* text = nullptr;
  {
    auto arena = std::make_unique<Arena>();
    {
      Arena::Scope scope(*arena);
      kept = Arena::allocate(120);
      EXPECT_TRUE(Arena::owns(kept));
      large = Arena::allocate(Arena::kLargestBlock + 1);
      EXPECT_FALSE(Arena::owns(large));

      // The last block grows where it is; any other moves, its bytes with it.
      text = Arena::duplicate("page text");
      ASSERT_TRUE(Arena::owns(text));
      char* grown = static_cast<char*>(Arena::reallocate(text, 4000));
      EXPECT_EQ(grown, text);
      EXPECT_STREQ(grown, "page text");
      void* after = Arena::allocate(16);
      text = static_cast<char*>(Arena::reallocate(grown, 8000));
      EXPECT_NE(text, grown);
      EXPECT_TRUE(Arena::owns(text));
      EXPECT_STREQ(text, "page text");
      Arena::release(after);

      // A block of the C library stays one, and its free reaches the C library.
      before = Arena::reallocate(before, 256);
      EXPECT_FALSE(Arena::owns(before));

      // Many blocks take several regions, every one of them the arena's.
      std::vector<void*> blocks;
      for (int i = 0; i < 20000; ++i) blocks.push_back(Arena::allocate(100));
      EXPECT_GE(arena->regionBytes(), 2 * Arena::kRegionSize);
      for (void* block : blocks) EXPECT_TRUE(Arena::owns(block));
      for (void* block : blocks) Arena::release(block);  // no-ops: they go with the arena
    }
    // Outside the scope, the C library again; a block of the arena grown there is copied out.
    void* outside = Arena::allocate(64);
    EXPECT_FALSE(Arena::owns(outside));
    Arena::release(outside);
    char* copied = static_cast<char*>(Arena::reallocate(text, 9000));
    EXPECT_FALSE(Arena::owns(copied));
    EXPECT_STREQ(copied, "page text");
    Arena::release(copied);
    Arena::release(kept);
    EXPECT_TRUE(Arena::owns(kept));
  }
  EXPECT_FALSE(Arena::owns(kept));
  Arena::release(large);
  Arena::release(before);
}

TEST(LibxmlArenaTest, ScopesNestAndEndWithThePreviousInForce) {
  Arena outer;
  Arena inner;
  Arena::Scope outerScope(outer);
  Arena::release(Arena::allocate(8));
  const size_t outerBytes = outer.regionBytes();
  {
    Arena::Scope innerScope(inner);
    Arena::release(Arena::allocate(8));
  }
  EXPECT_EQ(inner.regionBytes(), Arena::kRegionSize);
  // Blocks go to the outer arena again: enough of them to need a region more.
  for (size_t taken = 0; taken <= Arena::kRegionSize; taken += 1000) Arena::allocate(1000);
  EXPECT_GT(outer.regionBytes(), outerBytes);
  EXPECT_EQ(inner.regionBytes(), Arena::kRegionSize);
}

}  // namespace
}  // namespace qimu
