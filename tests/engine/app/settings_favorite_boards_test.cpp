// The board tree, the user's areas and the favourite boards of Settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/app/settings_test_support.h"

namespace qimu::test {
namespace {

// Boards of the site share one list address; their ids tell them apart.
constexpr char kSharedLink[] = "http://bbs.example.com/ajax/page/subList";

BBSTopicPtr board(const std::string& name, const std::string& index, bool favor = false) {
  return BBSTopic::initWithValue(name, kSharedLink, index, favor, "s1", "Section");
}

BBSAreaPtr area(const std::string& name, const std::string& index,
                std::optional<std::vector<BBSTopicPtr>> boards = std::nullopt) {
  auto a = BBSArea::initWithValue(name, index, false);
  a->list = std::move(boards);
  return a;
}

std::vector<std::string> names(const BBSTopicList& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t->name.value_or("<nil>"));
  return out;
}

std::vector<std::string> names(const std::optional<std::vector<BBSTopicPtr>>& list) {
  return list ? names(*list) : std::vector<std::string>{"<no list>"};
}

TEST_F(SettingsTest, BoardTreeWithTheUsersAreasAppended) {
  SettingsPtr s = Settings::create();
  EXPECT_FALSE(s->bbsArray().has_value());
  s->setBbsDynamicArray(BBSAreaList{area("U1", "u1"), area("U2", "u2")});
  EXPECT_FALSE(s->bbsArray().has_value());  // no tree: nothing, even with user areas

  BBSAreaList tree{area("A", "a"), area("B", "b"), area("C", "c")};
  s->setBbsArray(tree);
  auto all = s->bbsArray();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 5u);
  EXPECT_EQ((*all)[3]->name, "U1");
  EXPECT_EQ((*all)[4]->name, "U2");

  for (std::optional<BBSAreaList> none :
       {std::optional<BBSAreaList>(), std::optional(BBSAreaList{})}) {
    s->setBbsDynamicArray(none);
    ASSERT_TRUE(s->bbsArray().has_value());
    EXPECT_EQ(s->bbsArray()->size(), 3u);
    EXPECT_EQ((*s->bbsArray())[0], tree[0]);
  }
}

TEST_F(SettingsTest, AddingAndRemovingBoardsOfTheUsersAreas) {
  SettingsPtr s = Settings::create();
  s->setBbsDynamicArray(std::nullopt);
  auto one = board("One", "1");
  auto two = board("Two", "2");  // same area, same link, another id
  EXPECT_FALSE(s->addTopic(nullptr, area("Mine", "u1")));
  EXPECT_FALSE(s->addTopic(one, nullptr));
  EXPECT_FALSE(s->bbsDynamicArray().has_value());

  // A new area: the given object is appended and gets the board.
  auto mine = area("Mine", "u1");
  forgetStoredSetting();
  EXPECT_TRUE(s->addTopic(one, mine));
  EXPECT_FALSE(storedSetting().isAbsent());
  ASSERT_EQ(s->bbsDynamicArray()->size(), 1u);
  EXPECT_EQ((*s->bbsDynamicArray())[0], mine);
  EXPECT_EQ(names(mine->list), (std::vector<std::string>{"One"}));

  // An equal area (another object) finds the user's one; both boards sit in it.
  forgetStoredSetting();
  EXPECT_TRUE(s->addTopic(two, area("Mine", "u1")));
  EXPECT_FALSE(storedSetting().isAbsent());
  EXPECT_EQ(s->bbsDynamicArray()->size(), 1u);
  EXPECT_EQ(names(mine->list), (std::vector<std::string>{"One", "Two"}));

  // Already there: YES without saving.
  forgetStoredSetting();
  EXPECT_TRUE(s->addTopic(board("One again", "1"), area("Mine", "u1")));
  EXPECT_TRUE(storedSetting().isAbsent());
  EXPECT_EQ(names(mine->list), (std::vector<std::string>{"One", "Two"}));

  // Removing one board leaves the other.
  EXPECT_FALSE(s->removeTopic(nullptr, mine));
  EXPECT_FALSE(s->removeTopic(one, nullptr));
  forgetStoredSetting();
  EXPECT_TRUE(s->removeTopic(board("One", "1"), area("Mine", "u1")));
  EXPECT_FALSE(storedSetting().isAbsent());
  EXPECT_EQ(names(mine->list), (std::vector<std::string>{"Two"}));
  // Nothing to remove, or no such area: still YES, and nothing saved.
  forgetStoredSetting();
  EXPECT_TRUE(s->removeTopic(one, mine));
  EXPECT_TRUE(s->removeTopic(two, area("Other", "u9")));
  EXPECT_TRUE(storedSetting().isAbsent());
  EXPECT_EQ(names(mine->list), (std::vector<std::string>{"Two"}));
}

TEST_F(SettingsTest, SetFavorTopicTakesANonFavouriteOutOfTheUsersArea) {
  SettingsPtr s = Settings::create();
  auto first = area("First", "u1", std::vector<BBSTopicPtr>{board("One", "1")});
  auto second =
      area("Second", "u2", std::vector<BBSTopicPtr>{board("Two", "2"), board("One", "1")});
  s->setBbsDynamicArray(BBSAreaList{first, second});

  EXPECT_FALSE(s->setFavorTopic(nullptr, first));
  // A favourite is refused and nothing changes.
  EXPECT_FALSE(s->setFavorTopic(board("One", "1", true), first));
  EXPECT_EQ(names(first->list), (std::vector<std::string>{"One"}));
  // No user area equal to the given one holds it.
  EXPECT_FALSE(s->setFavorTopic(board("Two", "2"), first));
  EXPECT_FALSE(s->setFavorTopic(board("Nine", "9"), nullptr));

  forgetStoredSetting();
  EXPECT_TRUE(s->setFavorTopic(board("One", "1"), area("Second", "u2")));
  EXPECT_FALSE(storedSetting().isAbsent());
  EXPECT_EQ(names(second->list), (std::vector<std::string>{"Two"}));
  EXPECT_EQ(names(first->list), (std::vector<std::string>{"One"}));
  // Without an area, the first user area holding the board.
  EXPECT_TRUE(s->setFavorTopic(board("One", "1"), nullptr));
  EXPECT_EQ(names(first->list), (std::vector<std::string>{}));
}

TEST_F(SettingsTest, FavouriteBoardsAreBuiltFromCopiesOfTheTree) {
  SettingsPtr s = Settings::create();
  auto a1 = board("A1", "1", true);
  auto a2 = board("A2", "2", false);
  auto a3 = board("A3", "3", true);  // same area and link as A1: both are favourites
  auto u1 = board("U1", "7", true);
  s->setBbsArray(
      BBSAreaList{area("A", "a", std::vector<BBSTopicPtr>{a1, a2, a3}), area("Empty", "e")});
  s->setBbsDynamicArray(BBSAreaList{area("Mine", "u", std::vector<BBSTopicPtr>{u1})});

  BBSTopicList& favourites = s->favorTopics();
  EXPECT_EQ(names(favourites), (std::vector<std::string>{"A1", "A3", "U1"}));
  EXPECT_NE(favourites[0], a1);  // copies
  EXPECT_TRUE(favourites[0]->isEqual(*a1));
  // Built once: later tree changes do not rebuild it.
  a2->favor = true;
  EXPECT_EQ(names(s->favorTopics()), (std::vector<std::string>{"A1", "A3", "U1"}));

  // updateTopic keeps it in step with the board's mark.
  s->updateTopic(a2);
  EXPECT_EQ(names(s->favorTopics()), (std::vector<std::string>{"A1", "A3", "U1", "A2"}));
  EXPECT_NE(s->favorTopics().back(), a2);
  s->updateTopic(a2);  // already there
  EXPECT_EQ(s->favorTopics().size(), 4u);
  a1->favor = false;
  s->updateTopic(a1);
  EXPECT_EQ(names(s->favorTopics()), (std::vector<std::string>{"A3", "U1", "A2"}));
  s->updateTopic(board("Other", "9", false));  // neither listed nor a favourite
  s->updateTopic(nullptr);
  EXPECT_EQ(s->favorTopics().size(), 3u);
}

TEST_F(SettingsTest, UpdateTopicDoesNotBuildTheList) {
  SettingsPtr s = Settings::create();
  s->setBbsArray(BBSAreaList{area("A", "a", std::vector<BBSTopicPtr>{board("A1", "1", true)})});
  s->updateTopic(board("New", "5", true));
  // The first use builds from the tree only; the earlier update changed nothing.
  EXPECT_EQ(names(s->favorTopics()), (std::vector<std::string>{"A1"}));

  s->setFavorTopics(BBSTopicList{});
  EXPECT_TRUE(s->favorTopics().empty());  // a restored empty list is not rebuilt
}

TEST_F(SettingsTest, FavouriteBoardsAndUserAreasSurviveARestart) {
  SettingsPtr s = Settings::defaultSetting();
  s->setBbsArray(BBSAreaList{
      area("A", "a", std::vector<BBSTopicPtr>{board("A1", "1", true), board("A3", "3", true)})});
  EXPECT_EQ(s->favorTopics().size(), 2u);
  s->addTopic(board("A1", "1"), area("Mine", "u"));
  s->addTopic(board("A3", "3"), area("Mine", "u"));

  SettingsPtr again = restart();
  EXPECT_EQ(names(again->favorTopics()), (std::vector<std::string>{"A1", "A3"}));
  ASSERT_TRUE(again->bbsDynamicArray().has_value());
  ASSERT_EQ(again->bbsDynamicArray()->size(), 1u);
  EXPECT_EQ(names((*again->bbsDynamicArray())[0]->list), (std::vector<std::string>{"A1", "A3"}));
  EXPECT_TRUE(again->removeTopic(board("A1", "1"), area("Mine", "u")));
  EXPECT_EQ(names((*restart()->bbsDynamicArray())[0]->list), (std::vector<std::string>{"A3"}));
}

}  // namespace
}  // namespace qimu::test
