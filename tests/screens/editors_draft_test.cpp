// The post editor's drafts and text: the draft question's three answers, a draft restored
// after a restart, pictures kept as property-list entries, and the text operations.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "platform/foundation/user_defaults.h"

namespace qimu::editors_test {
namespace {

// Each key is "_global_", the class name, the field name and "_post_cache_" joined by underscores.
// It must match the key the editor builds, or seeded drafts go unread and the checks look in the
// wrong place.
constexpr char kTextKey[] = "_global_ReplyTextViewController_initContent_post_cache_";
constexpr char kImagesKey[] = "_global_ReplyTextViewController_mBBSPostImages_post_cache_";

class EditorDraftTest : public EditorTest {};

TEST_F(EditorDraftTest, StoredDraftComesBackAfterARestart) {
  show();
  type("写了一半\n的回复");
  // The answer is scripted before the back tap, because that tap is what raises the question.
  responder->tapTitled("存储草稿");
  editor->backAction(nullptr);
  settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(sender->cancelCalls, 1);
  // The draft keeps the bare line feed as typed. Carriage returns are added only when the row's
  // text is read for sending.
  EXPECT_EQ(UserDefaults::standard().stringForKey(kTextKey), "写了一半\n的回复");

  // Dropping the screens leaves the stored defaults as the only place the text can come back from.
  restart();
  show();
  EXPECT_EQ(textView()->text(), "写了一半\n的回复");
}

TEST_F(EditorDraftTest, TheDraftQuestionsAnswers) {
  struct Case {
    const char* answer;
    bool staysOpen;
    bool stored;
  };
  // Row order matters: defaults outlive restart(), so the third row starts with the second row's
  // draft already stored under the key.
  for (const Case& c : {Case{"删除草稿", false, false}, Case{"存储草稿", false, true},
                        Case{"取消", true, true}}) {
    SCOPED_TRACE(c.answer);
    restart();
    show();
    type("草稿");
    responder->tapTitled(c.answer);
    editor->backAction(nullptr);
    settle();
    EXPECT_EQ(shown(), c.staysOpen);
    EXPECT_EQ(UserDefaults::standard().stringForKey(kTextKey).has_value(), c.stored);
    // Zero steps left proves the question was really asked; an unasked one would leave the
    // scripted tap unused.
    EXPECT_EQ(responder->pendingSteps(), 0u);
  }
}

TEST_F(EditorDraftTest, AQuotedReplyAsksEvenUntouchedAndNothingToKeepAsksNothing) {
  // Text handed in as initial content counts as something to keep, even though nobody has typed.
  show("ReplyTextViewController", std::string("[引用：楼主]\n---------------------\n"));
  responder->tapTitled("删除草稿");
  editor->backAction(nullptr);
  settle();
  EXPECT_EQ(responder->pendingSteps(), 0u);
  EXPECT_FALSE(shown());

  show();
  editor->backAction(nullptr);
  settle();
  // The responder is the same for both editors, so the single title is the first editor's question
  // and the empty one added none.
  EXPECT_TRUE(responder->askedTitles().size() == 1u);
  EXPECT_FALSE(shown());
}

TEST_F(EditorDraftTest, ASuccessfulSendRemovesTheDraft) {
  UserDefaults::standard().setObject(Value(std::string("旧草稿")), kTextKey);
  show();
  EXPECT_EQ(textView()->text(), "旧草稿");
  // setText replaces the restored draft, so what is sent differs from what is stored, and the
  // stored text must go all the same.
  type("发出去");
  editor->sendAction(nullptr);
  settle(1);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(UserDefaults::standard().stringForKey(kTextKey));
  EXPECT_EQ(strip, std::vector<std::string>{"回复成功"});
}

TEST_F(EditorDraftTest, PicturesAreKeptAsEntriesAndAnyListIsRead) {
  // Only the dictionary becomes a picture. The string beside it is skipped without spoiling the
  // rest of the list, so two entries give one picture.
  Array stored;
  stored.push_back(Value(Dictionary{{"mImageLocalPath", Value("/tmp/a.jpg")},
                                    {"mImageServerURL", Value("http://img.example.com/a.jpg")}}));
  stored.push_back(Value(std::string("not a picture")));
  UserDefaults::standard().setObject(Value(stored), kImagesKey);
  show();
  ASSERT_EQ(editor->mBBSPostImages().size(), 1u);
  EXPECT_EQ(editor->mBBSPostImages()[0]->mImageServerURL, "http://img.example.com/a.jpg");

  responder->tapTitled("存储草稿");
  editor->backAction(nullptr);
  settle();
  // The list is written back from the pictures held, so the skipped string is gone and one
  // dictionary remains.
  const std::optional<Array> kept = UserDefaults::standard().arrayForKey(kImagesKey);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->at(0).dictionary()->get("mImageLocalPath").stringValue(), "/tmp/a.jpg");

  // An entry of the wrong type is left alone.
  restart();
  UserDefaults::standard().setObject(Value(std::string("nonsense")), kImagesKey);
  // A number under the text key must read as no draft, not as the text "42".
  UserDefaults::standard().setObject(Value(int64_t{42}), kTextKey);
  show();
  EXPECT_TRUE(editor->mBBSPostImages().empty());
  EXPECT_EQ(textView()->text(), "");
}

TEST_F(EditorDraftTest, TextOperations) {
  show();
  type("");
  // A smiley code gets a line break after it, and one before it only if text is already there. The
  // second call therefore adds "\r\n{0002}\r\n" behind the first one's break, giving two breaks in
  // a row. Custom text gets just a "\n" after it, and nullopt changes nothing.
  editor->addTextToReplayTextField(std::string("{0001}"));
  EXPECT_EQ(textView()->text(), "{0001}\r\n");
  editor->addTextToReplayTextField(std::string("{0002}"));
  EXPECT_EQ(textView()->text(), "{0001}\r\n\r\n{0002}\r\n");
  editor->addTextToReplayTextField(std::nullopt);
  editor->addCustomTextReplayToTextField(std::string("顶"));
  EXPECT_EQ(textView()->text(), "{0001}\r\n\r\n{0002}\r\n顶\n");

  // Removing never wipes more than it is asked to.
  struct Case {
    const char* text;
    unsigned long length;
    bool option;
    const char* left;
  };
  // The length counts characters from the end, not UTF-8 bytes: 2 takes "世界" off "你好世界". A length
  // past the start, 5 of 2, empties the text, and a false option removes nothing.
  for (const Case& c : {Case{"你好世界", 2, true, "你好"}, Case{"你好", 5, true, ""},
                        Case{"你好世界", 2, false, "你好世界"}, Case{"", 1, true, ""}}) {
    type(c.text);
    editor->removeTextFromReplayTextField(c.length, c.option);
    EXPECT_EQ(textView()->text(), c.left) << c.text << " " << c.length << " " << c.option;
  }
}

TEST_F(EditorDraftTest, TheTitleRowShowsTheThreadElseTheStoredTitle) {
  auto item = BBSItem::create();
  item->title = std::string("帖子标题");
  show();
  editor->setBbsItem(item);
  EXPECT_EQ(editor->defaultReplyTitle(), "帖子标题");
  // An item without a title must not hide the stored one, so the fallback looks at the title and
  // not just at whether an item is set.
  editor->setBbsItem(BBSItem::create());
  editor->setPostTitle(std::string("存下的标题"));
  EXPECT_EQ(editor->defaultReplyTitle(), "存下的标题");
}

}  // namespace
}  // namespace qimu::editors_test
