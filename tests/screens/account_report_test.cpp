// The report editor: its rows (the reported member, the poster, the reason "广告" or the kept
// draft), the confirmation before a send, leaving, and a sender that sends no reports (the
// generic reader's): the report is refused at once with a clear message. How a report's send
// ends for each outcome: editors_send_test.cpp.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "engine/app/settings.h"
#include "platform/foundation/user_defaults.h"
#include "reader/thread_view_controller.h"
#include "screens/editors/report_thread_view_controller.h"
#include "screens/editors/report_title_cell.h"

namespace qimu::editors_test {
namespace {

constexpr char kReportDraftKey[] = "_global_ReportThreadViewController_initContent_post_cache_";

class ReportEditorTest : public EditorTest {
 protected:
  void open() { ASSERT_TRUE(showReport()); }
  // Taps send and answers the confirmation with "继续".
  void send() {
    responder->tapTitled("继续");
    report->sendAction(nullptr);
    settle(1);
  }
  std::optional<std::string> storedDraft() const {
    const Value value = UserDefaults::standard().objectForKey(kReportDraftKey);
    const std::string* text = value.string();
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
};

TEST_F(ReportEditorTest, TheRowsNameTheMemberAndStartFromTheReasonOrTheKeptDraft) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto title = std::dynamic_pointer_cast<ReportTitleCell>(report->replayTitleTextCellFromTableView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->mNameValue()->text(), "网友甲");
  EXPECT_EQ(report->postTitle(), "网友甲");
  EXPECT_FALSE(report->titleCellFirstResponder());
  EXPECT_EQ(report->reportType(), -1);
  EXPECT_EQ(report->mLabel()->text(), "举报");
  ASSERT_TRUE(textView());
  EXPECT_EQ(textView()->text(), "广告");
  EXPECT_TRUE(textView()->isFirstResponder());
  EXPECT_FALSE(report->keyBoardTopView()) << "no keyboard bar";

  // A draft kept from an earlier report comes back instead of the reason.
  restart();
  UserDefaults::standard().setObject(Value(std::string("重复发帖")), kReportDraftKey);
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(textView()->text(), "重复发帖");
}

TEST_F(ReportEditorTest, ASenderThatSendsNoReportsRefusesAtOnceAndSaysSo) {
  // The generic thread reader hands itself over as the report's sender, and it sends no
  // reports; nor does an editor without a sender.
  for (const bool withReader : {true, false}) {
    SCOPED_TRACE(withReader ? "the generic reader" : "no sender");
    restart();
    auto reader = std::make_shared<ThreadViewController>();
    UserDefaults::standard().setObject(Value(std::string("冒充官方")), kReportDraftKey);
    ASSERT_NO_FATAL_FAILURE(open());
    report->setReportDelegate(withReader ? std::weak_ptr<ReportThreadProtocol>(reader)
                                         : std::weak_ptr<ReportThreadProtocol>());
    const size_t requestsBefore = context->transport()->requestCount();
    ASSERT_NO_FATAL_FAILURE(send());
    EXPECT_EQ(responder->messages,
              (std::vector<std::string>{"请确保举报信息属实，确认提交？", kReportsNotTakenText}));
    EXPECT_EQ(context->transport()->requestCount(), requestsBefore) << "nothing was sent";
    EXPECT_TRUE(shown());
    EXPECT_EQ(storedDraft(), "冒充官方");
    EXPECT_EQ(pasteboard(), "冒充官方");
    EXPECT_FALSE(report->mShowView());
  }
}

TEST_F(ReportEditorTest, NothingIsSentWithoutTheUsersConfirmationOrWithoutAText) {
  ASSERT_NO_FATAL_FAILURE(open());
  responder->tapTitled("取消");
  report->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(responder->messages, std::vector<std::string>{"请确保举报信息属实，确认提交？"});
  EXPECT_EQ(sender->requestCalls, 0);
  EXPECT_TRUE(shown());

  responder->messages.clear();
  type("");
  report->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(responder->messages, std::vector<std::string>{"举报内容不能为空"});
  EXPECT_EQ(sender->requestCalls, 0);
}

TEST_F(ReportEditorTest, LeavingTellsTheSenderAndStayingStillSends) {
  ASSERT_NO_FATAL_FAILURE(open());
  // "取消" in the draft question: the editor stays and a later send goes through.
  responder->tapTitled("取消");
  report->backAction(nullptr);
  settle(1);
  EXPECT_EQ(sender->cancelCalls, 1);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(report->isCanceled());
  ASSERT_NO_FATAL_FAILURE(send());
  EXPECT_EQ(sender->finishCalls, 1);
  EXPECT_FALSE(shown());

  // "存储草稿": the editor closes and the text is kept for the next report.
  restart();
  sender = std::make_shared<ScriptedSender>();
  ASSERT_NO_FATAL_FAILURE(open());
  type("恶意灌水");
  responder->tapTitled("存储草稿");
  report->backAction(nullptr);
  settle(1);
  EXPECT_EQ(sender->cancelCalls, 1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(sender->requestCalls, 0);
  EXPECT_EQ(storedDraft(), "恶意灌水");
}

}  // namespace
}  // namespace qimu::editors_test
