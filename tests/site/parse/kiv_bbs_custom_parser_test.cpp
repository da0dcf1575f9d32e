// kivBBSCustomParser on the passport's login answers and the member's union home page.
#include "site/parse/kiv_bbs_custom_parser.h"

#include <optional>
#include <string>
#include <thread>

#include "list_page_support.h"

namespace qimu::testing {
namespace {

// The union page as the member services read it: from its text.
std::shared_ptr<kivBBSCustomParser> unionPage(const std::string& html) {
  auto parser = std::make_shared<kivBBSCustomParser>();
  parser->initWithHTMLString(html);
  return parser;
}

TEST(KivBBSCustomParserTest, LoginAnswers) {
  std::shared_ptr<kivBBSCustomParser> ok = parsePage<kivBBSCustomParser>(kLoginOk);
  std::optional<Dictionary> info = ok->getLoginUserInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size(), 2u);
  EXPECT_EQ((*info)["uid"].stringValue(), "10086");
  EXPECT_EQ((*info)["name"].stringValue(), "山野行者");
  EXPECT_FALSE(ok->getLoginErrorMessage());

  std::shared_ptr<kivBBSCustomParser> refused = parsePage<kivBBSCustomParser>(kLoginError);
  EXPECT_FALSE(refused->getLoginUserInfo());
  EXPECT_EQ(refused->getLoginErrorMessage(), "用户名或密码错误，请重新输入");
}

TEST(KivBBSCustomParserTest, MemberBlockPartsAreEachOptional) {
  struct Case {
    const char* name;
    const char* html;
    std::optional<std::string> uid, memberName;
  };
  const Case cases[] = {
      {"name without uid attribute",
       "<div class='user-info' id='hi_user_info'><div class='username'>只有名字</div></div>",
       std::nullopt, "只有名字"},
      {"uid without name", "<div class='user-info' id='hi_user_info' uid='42'></div>", "42",
       std::nullopt},
      {"neither", "<div class='user-info'><p>访客</p></div>", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parser = unionPage(std::string("<html><body>") + c.html + "</body></html>");
    std::optional<Dictionary> info = parser->getLoginUserInfo();
    if (!c.uid && !c.memberName) {
      EXPECT_FALSE(info);
      continue;
    }
    ASSERT_TRUE(info);
    EXPECT_EQ(info->contains("uid"), c.uid.has_value());
    EXPECT_EQ(info->contains("name"), c.memberName.has_value());
    if (c.uid) {
      EXPECT_EQ((*info)["uid"].stringValue(), *c.uid);
    }
    if (c.memberName) {
      EXPECT_EQ((*info)["name"].stringValue(), *c.memberName);
    }
  }
  EXPECT_FALSE(unionPage("")->getLoginUserInfo());
  EXPECT_FALSE(unionPage("")->getLoginErrorMessage());
}

TEST(KivBBSCustomParserTest, UnionHomePage) {
  // From the text, as the member services read it; a row without id or name is skipped.
  std::string text = originalText(kUnionHome);
  std::optional<kivBBSCustomParser::UnionList> unions = unionPage(text)->userUnionList();
  ASSERT_TRUE(unions);
  ASSERT_EQ(unions->size(), 2u);
  struct Want {
    std::string id, name, badge, level, members;
  };
  const Want want[] = {
      {"301", "驴友联盟", "http://img.example.com/badge/301.png", "5", "1288"},
      // No hidden input: the id comes from the union link.
      {"302", "摄影联盟", "/badge/302.png", "12", "64"},
  };
  for (size_t i = 0; i < 2; ++i) {
    const kivUnionBBSTopic& topic = *(*unions)[i];
    EXPECT_EQ(topic.index, want[i].id);
    EXPECT_EQ(topic.name, want[i].name);
    EXPECT_EQ(topic.link, "");
    EXPECT_EQ(topic.headerLinker, want[i].badge);
    EXPECT_EQ(topic.levelDes, want[i].level);
    EXPECT_EQ(topic.number, want[i].members);
    EXPECT_TRUE(topic.favor);
  }
  // Two unions with empty links are still two unions.
  EXPECT_FALSE((*unions)[0]->isEqual(*(*unions)[1]));

  // The GBK bytes give the same unions.
  std::optional<kivBBSCustomParser::UnionList> fromBytes =
      parsePage<kivBBSCustomParser>(kUnionHome)->userUnionList();
  ASSERT_TRUE(fromBytes);
  ASSERT_EQ(fromBytes->size(), 2u);
  EXPECT_EQ((*fromBytes)[1]->name, "摄影联盟");
}

TEST(KivBBSCustomParserTest, AMemberWithoutUnionsGetsNothing) {
  EXPECT_FALSE(parsePage<kivBBSCustomParser>(kLoginOk)->userUnionList());
  EXPECT_FALSE(unionPage("<html><body><div class='un-main'><div class='leftWrapper'><ul "
                         "class='ml20'></ul></div></div></body></html>")
                   ->userUnionList());
  EXPECT_FALSE(unionPage("")->userUnionList());
}

TEST(KivBBSCustomParserTest, LoginAndUnionPagesReadOnTwoThreadsAtOnce) {
  // The login answer is read on the login thread while the main thread reads a union page.
  const Data login = servedBytes(kLoginOk);
  const std::string unionText = originalText(kUnionHome);
  std::thread loginThread([&] {
    for (int i = 0; i < 20; ++i) {
      auto parser = std::make_shared<kivBBSCustomParser>();
      parser->initWithGBKData(login);
      auto info = parser->getLoginUserInfo();
      ASSERT_TRUE(info);
      EXPECT_EQ((*info)["uid"].stringValue(), "10086");
    }
  });
  for (int i = 0; i < 20; ++i) {
    auto unions = unionPage(unionText)->userUnionList();
    ASSERT_TRUE(unions);
    EXPECT_EQ(unions->size(), 2u);
  }
  loginThread.join();
}

}  // namespace
}  // namespace qimu::testing
