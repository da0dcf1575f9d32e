// The write button's way into the new-topic composer: with an account the site's composer is
// pushed with the application delegate as its sender; without one the user is asked first.
#include <gtest/gtest.h>

#include "application/app_delegate.h"
#include "application_test_support.h"
#include "engine/app/settings.h"
#include "platform/ui/ui_navigation_controller.h"
#include "site_screens/editors/post_new_thread_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu::testing {
namespace {

class NewTopicTest : public ApplicationTest {};

TEST_F(NewTopicTest, WithAnAccountTheSitesComposerIsPushedWithTheDelegateAsItsSender) {
  registerServiceDoubles();
  auto delegate = std::dynamic_pointer_cast<AppDelegate>(launch());
  ASSERT_TRUE(delegate);
  Settings::defaultSetting()->setUsername(std::string("hiker"));
  Settings::defaultSetting()->setPassword(std::string("secret1"));
  delegate->postNewThread(nullptr);
  settleMainLoop(*process.clock(), 1);
  auto composer = std::dynamic_pointer_cast<PostNewThreadViewController>(
      delegate->navigationController()->topViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->mPostDelegate().get(), static_cast<PostNewThreadProtocal*>(delegate.get()));
  EXPECT_EQ(composer->title(), "发表新帖");
  EXPECT_TRUE(user->askedTitles().empty());
}

TEST_F(NewTopicTest, WithoutAnAccountTheUserIsAskedFirstAndMayLogIn) {
  registerServiceDoubles();
  auto delegate = std::dynamic_pointer_cast<AppDelegate>(launch());
  ASSERT_TRUE(delegate);
  const auto before = delegate->navigationController()->viewControllers().size();
  user->tapTitled("取消");
  delegate->postNewThread(nullptr);
  settleMainLoop(*process.clock(), 1);
  EXPECT_EQ(user->askedTitles().size(), 1u);
  EXPECT_EQ(delegate->navigationController()->viewControllers().size(), before);

  // 确认: the login screen, with its interface file's fields.
  user->tapTitled("确认");
  delegate->postNewThread(nullptr);
  settleMainLoop(*process.clock(), 1);
  EXPECT_EQ(user->askedTitles().size(), 2u);
  auto login = delegate->navigationController()->topViewController();
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->isKindOfClass("AddUserViewController"));
  EXPECT_EQ(login->nibName(), "AddUserViewController_ex");
}

}  // namespace
}  // namespace qimu::testing
