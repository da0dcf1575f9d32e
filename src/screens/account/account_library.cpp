// The account and phrase screens' part of every application context: the screens and views
// other parts of the application create by class name.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "screens/account/add_user_view_controller.h"
#include "screens/account/custom_com_words_view_controller.h"
#include "screens/account/edit_com_words_view_controller.h"
#include "screens/account/kw_black_list_view_controller.h"
#include "screens/account/kw_words_view.h"
#include "screens/account/reply_web_view_controller.h"
#include "screens/account/user_account_view_controller.h"
#include "screens/account/user_centre_list_view_controller.h"
#include "screens/account/user_tool_view_controller.h"
#include "screens/account/wbqq_login_sign_in_view_controller.h"
#include "screens/account/word_cell.h"

namespace qimu {
namespace {

// Fills the two shared registries, one from class name to type and one from interface file name to
// builder. The context passed in is not used. The strings are what other code looks classes up by,
// as the login screen does when it asks for "InsideWebViewController", so renaming a class here
// means changing its string and those callers together.
void setUpAccountScreens(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  // The second string names the parent class. This base goes in ahead of KWWordsView, which names
  // it as parent; the other parents, such as "BaseModalViewController", are not registered in this
  // function.
  registry.registerClass<KWWordsBaseView>("KWWordsBaseView", "UIView");
  registry.registerClass<KWWordsView>("KWWordsView", "KWWordsBaseView");
  registry.registerClass<WordCell>("WordCell", "KWTableViewCell");
  registry.registerClass<WordsSetCell>("WordsSetCell", "UITableViewCell");
  registry.registerClass<CustomComWordsViewController>("CustomComWordsViewController",
                                                       "BaseModalViewController");
  registry.registerClass<EditComWordsViewController>("EditComWordsViewController",
                                                     "BaseModalViewController");
  registry.registerClass<KWBlackListViewController>("KWBlackListViewController",
                                                    "BaseModalViewController");
  registry.registerClass<AddUserViewController>("AddUserViewController", "DownloadViewController");
  registry.registerClass<ReplyWebViewController>("ReplyWebViewController",
                                                 "KWProgressViewController");
  registry.registerClass<WBQQLoginSignInViewController>("WBQQLoginSignInViewController",
                                                        "DownloadViewController");
  registry.registerClass<UserAccountViewController>("UserAccountViewController",
                                                    "BaseModalViewController");
  // This class and UserMsgViewController get a class name but no interface file below, as do
  // KWWordsBaseView and WordsSetCell.
  registry.registerClass<UserThreadTopicViewController>("UserThreadTopicViewController",
                                                        "TopicViewController");
  registry.registerClass<UserMsgViewController>("UserMsgViewController", "TopicViewController");
  registry.registerClass<UserToolViewController>("UserToolViewController",
                                                 "BaseModalViewController");
  registry.registerClass<MsgItemCell>("MsgItemCell", "ItemCell");
  registry.registerClass<UserCenterCell>("UserCenterCell", "UITableViewCell");

  // What is registered is the builder function, not its result. AddUserViewController's builder,
  // for one, makes a new view tree on each call, so two login screens do not share views.
  InterfaceFiles& files = InterfaceFiles::shared();
  files.registerFile(KWWordsView::kInterfaceFile, KWWordsView::interfaceFileObjects);
  files.registerFile(WordCell::kInterfaceFile, WordCell::interfaceFileObjects);
  files.registerFile(CustomComWordsViewController::kInterfaceFile,
                     CustomComWordsViewController::interfaceFileObjects);
  files.registerFile(EditComWordsViewController::kInterfaceFile,
                     EditComWordsViewController::interfaceFileObjects);
  files.registerFile(KWBlackListViewController::kInterfaceFile,
                     KWBlackListViewController::interfaceFileObjects);
  files.registerFile(AddUserViewController::kInterfaceFile,
                     AddUserViewController::interfaceFileObjects);
  // A second file name for the same builder: a login screen made with either name gets the same
  // form and the same tags.
  files.registerFile(AddUserViewController::kInterfaceFileEx,
                     AddUserViewController::interfaceFileObjects);
  files.registerFile(ReplyWebViewController::kInterfaceFile,
                     ReplyWebViewController::interfaceFileObjects);
  files.registerFile(WBQQLoginSignInViewController::kInterfaceFile,
                     WBQQLoginSignInViewController::interfaceFileObjects);
  files.registerFile(UserAccountViewController::kInterfaceFile,
                     UserAccountViewController::interfaceFileObjects);
  files.registerFile(UserToolViewController::kInterfaceFile,
                     UserToolViewController::interfaceFileObjects);
  // These two cells have their file names written out, equal to their class names above; the other
  // entries take theirs from a constant of the class.
  files.registerFile("MsgItemCell", MsgItemCell::interfaceFileObjects);
  files.registerFile("UserCenterCell", UserCenterCell::interfaceFileObjects);
}

}  // namespace
}  // namespace qimu

// Stands outside the namespace, hence the full name. The function is in an unnamed namespace, so
// this line has to stay in the same source file to reach it.
QIMU_CONTEXT_LIBRARY(screens_account, 3, ::qimu::setUpAccountScreens)
