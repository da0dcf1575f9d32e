// kivPostThreadParser on the new-topic form page.
#include "site/parse/kiv_post_thread_parser.h"

#include <optional>
#include <string>

#include "list_page_support.h"

namespace qimu::testing {
namespace {

TEST(KivPostThreadParserTest, FormPageFields) {
  std::shared_ptr<kivPostThreadParser> parser = parsePage<kivPostThreadParser>(kSubjectAdd);
  std::optional<Dictionary> submit = parser->postThreadParams();
  ASSERT_TRUE(submit);
  EXPECT_EQ(submit->size(), 2u);
  EXPECT_EQ((*submit)["currformid"].stringValue(), "form-42");
  EXPECT_EQ((*submit)["fmtoken"].stringValue(), "tok-abc123");

  // The first "sid" wins; an input without an id or without a value plays no part.
  std::optional<Dictionary> editor = parser->getPostThreadParams();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->size(), 2u);
  EXPECT_EQ((*editor)["sid"].stringValue(), "s-778899");
  EXPECT_EQ((*editor)["inframe"].stringValue(), "1");

  EXPECT_EQ(parser->getPostThreadLink(), "http://bbs.example.com/10010001.html");
  EXPECT_FALSE(parser->getPostItem());
}

struct FormCase {
  const char* name;
  const char* html;
  bool hasSubmit;
  std::optional<size_t> editorFields;
  std::optional<std::string> threadLink;
};

TEST(KivPostThreadParserTest, PagesMissingPartsOfTheForm) {
  const FormCase cases[] = {
      // Without the submit link the sender has no form tokens.
      {"no submit link", "<div class='bjqarea'><input id='sid' value='1'></div>", false, 1u,
       std::nullopt},
      // The submit link needs both attributes.
      {"submit without token", "<div><a class='postSub-nm' currformid='f'>发表</a></div>", false,
       std::nullopt, std::nullopt},
      // The first element of class "bjqarea" decides, and it must be a div.
      {"editor area not a div",
       "<span class='bjqarea'><input id='sid' value='1'></span><div class='bjqarea'><input "
       "id='sid' value='2'></div>",
       false, std::nullopt, std::nullopt},
      {"class only contains the name", "<div class='bjqarea x'><input id='sid' value='1'></div>",
       false, std::nullopt, std::nullopt},
      {"area without inputs", "<div class='bjqarea'><p>空</p></div>", false, std::nullopt,
       std::nullopt},
      // Inputs but none named: an empty dictionary.
      {"unnamed inputs", "<div class='bjqarea'><input value='1'><input id='x' value='2'></div>",
       false, 0u, std::nullopt},
      // Only a button whose address carries the refer mark counts; an absolute address stays.
      {"author buttons",
       "<a id='gzbtn' class='btn_klz' href='/1.html'>a</a>"
       "<a id='gzbtn' class='btn_klz' "
       "href='http://bbs.example.com/2.html?only=1&amp;qvyrefer=true'>b</a>",
       false, std::nullopt, "http://bbs.example.com/2.html"},
      // A secure address stays as it is; a path without its leading "/" still lands on the
      // main board.
      {"secure address",
       "<a id='gzbtn' class='btn_klz' "
       "href='https://bbs.example.com/4.html?only=1&amp;qvyrefer=true'>d</a>",
       false, std::nullopt, "https://bbs.example.com/4.html"},
      {"path without slash",
       "<a id='gzbtn' class='btn_klz' href='5.html?only=1&amp;qvyrefer=true'>e</a>", false,
       std::nullopt, "http://bbs.example.com/5.html"},
      {"button of another class",
       "<a id='gzbtn' class='btn_klz on' href='/3.html?only=1&amp;qvyrefer=true'>c</a>", false,
       std::nullopt, std::nullopt},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto parser =
        parseText<kivPostThreadParser>(std::string("<html><body>") + c.html + "</body></html>",
                                       "http://bbs.example.com/subject/add");
    EXPECT_EQ(parser->postThreadParams().has_value(), c.hasSubmit);
    std::optional<Dictionary> editor = parser->getPostThreadParams();
    EXPECT_EQ(editor.has_value(), c.editorFields.has_value());
    if (editor && c.editorFields) {
      EXPECT_EQ(editor->size(), *c.editorFields);
    }
    EXPECT_EQ(parser->getPostThreadLink(), c.threadLink);
  }
  auto noBody = parseText<kivPostThreadParser>("", "http://bbs.example.com/subject/add");
  EXPECT_FALSE(noBody->postThreadParams());
  EXPECT_FALSE(noBody->getPostThreadParams());
  EXPECT_FALSE(noBody->getPostThreadLink());
}

}  // namespace
}  // namespace qimu::testing
