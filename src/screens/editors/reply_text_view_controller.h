#pragma once
// ReplyTextViewController: the editor screen of the application. It is the reply editor and
// the base of the new-topic and report editors: a small table (title row, poster row, text
// row), a bar over the keyboard with pictures, common phrases and smilies, the unsent text
// kept as a draft in the user defaults, and the send.
//
// The editor knows no site. Its sender (ReplyTextThreadProtocal, held weakly) turns the text
// into an HTTP request and reads the answer; the editor runs that request synchronously on the
// main thread behind the progress overlay and turns the sender's state code into what the
// user sees (state codes: reply_text_thread_protocal.h).
//
// Drafts: one user-defaults entry per field under "_global_<editor class>_<field>_post_cache_"
// for the fields "postTitle", "initContent" and "mBBSPostImages", each only when its hook
// (cacheTitle, cacheInitContent, cachePostImages) says so. Drafts belong to the editor class,
// not to a thread. Pictures are kept as property-list entries (local path and server address).
//
// Made by class name with the interface file "ReplyTextViewController" (the bar with the back
// and send buttons and the title, the table below). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_post_image.h"
#include "kit/kw_progress_key_view_controller.h"
#include "kit/navigation_view.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/net/http_request.h"
#include "platform/services/ui_image_picker_controller.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/reply_text_thread_protocal.h"
#include "reader/smilies_view.h"
#include "screens/account/kw_words_view.h"
#include "screens/editors/kw_keyboard_ex_view.h"

namespace qimu {

class ReplyTextCell;

class ReplyTextViewController : public KWProgressKeyViewController,
                                public ReplyTextEditing,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public UITextFieldDelegate,
                                public UIImagePickerControllerDelegate,
                                public UIActionSheetDelegate,
                                public KWWordsViewInputDelegate,
                                public KWKeyboardExViewActionDelegate,
                                public SmiliesViewInputDelegate,
                                public PopCurrentViewControllerOverriding {
 public:
  static constexpr char kInterfaceFile[] = "ReplyTextViewController";
  // The tags of the interface file's views.
  static constexpr long kNavViewTag = 401;
  static constexpr long kTableViewTag = 402;
  static constexpr long kTitleLabelTag = 403;
  static constexpr long kBackButtonTag = 404;
  static constexpr long kSendButtonTag = 405;
  // The picture sheet's tag and the keyboard bar's item tags.
  static constexpr long kCameraSheetTag = 999;
  static constexpr long kCameraItemTag = 9;
  static constexpr long kSmileItemTag = 10;
  static constexpr long kKeyboardItemTag = 11;
  static constexpr long kWordItemTag = 16;
  // Row heights.
  static constexpr double kShortRowHeight = 44;
  static constexpr double kTextRowHeight = 1000;
  // Where a panel waits off screen.
  static constexpr double kPanelParkingY = 1024;

  // The root view of the interface file "ReplyTextViewController".
  static UIViewPtr buildInterfaceFileView();

  ReplyTextViewController() = default;
  explicit ReplyTextViewController(std::string nibName)
      : KWProgressKeyViewController(std::move(nibName)) {}
  ~ReplyTextViewController() override;
  std::string className() const override { return "ReplyTextViewController"; }

  // ---- Values other screens hand over (before the view loads) ----
  void setDelegate(std::weak_ptr<ReplyTextThreadProtocal> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<ReplyTextThreadProtocal> delegate() const { return delegate_.lock(); }
  void setBbsItem(BBSItemPtr item) override { bbsItem_ = std::move(item); }
  const BBSItemPtr& bbsItem() const { return bbsItem_; }
  void setInitContent(std::optional<std::string> content) override {
    initContent_ = std::move(content);
  }
  const std::optional<std::string>& initContent() const { return initContent_; }
  void setPostTitle(std::optional<std::string> title) { postTitle_ = std::move(title); }
  // The title row's label when the row exists, else defaultReplyTitle.
  virtual std::optional<std::string> postTitle();
  // The thread's title, else the stored postTitle.
  std::optional<std::string> defaultReplyTitle() const;
  std::vector<std::shared_ptr<BBSPostImage>>& mBBSPostImages() { return mBBSPostImages_; }
  const std::optional<UIColor>& mNaviBarColor() const { return mNaviBarColor_; }
  void setMNaviBarColor(std::optional<UIColor> color) { mNaviBarColor_ = std::move(color); }

  // ---- Outlets ----
  const std::shared_ptr<NavigationView>& navView() const { return navView_; }
  const std::shared_ptr<UITableView>& mTableView() const { return mTableView_; }
  const std::shared_ptr<UILabel>& mLabel() const { return mLabel_; }
  const std::shared_ptr<UIButton>& btnBack() const { return btnBack_; }
  const std::shared_ptr<UIButton>& btnSend() const { return btnSend_; }
  const std::shared_ptr<HttpRequest>& mReplyRequest() const { return mReplyRequest_; }
  const std::shared_ptr<KWWordsView>& mWordsView() const { return mWordsView_; }
  const std::shared_ptr<SmiliesView>& mSView() const { return mSView_; }
  bool showUser() const { return showUser_; }

  // ---- Hooks ----
  // 0 reply, 1 new topic, 2 report: the analytics category "回帖", "发帖", "报告".
  virtual int trackerType() { return 0; }
  virtual bool cacheTitle() { return false; }
  virtual bool cacheInitContent() { return true; }
  virtual bool cachePostImages() { return true; }
  virtual unsigned long defaultMaxImageNumber() { return 5; }
  virtual bool enableCameraInput() { return false; }
  virtual bool enableWordInput() { return false; }
  virtual bool enableSmailInput() { return false; }
  bool needMonitorKeyBoard() override { return true; }
  bool needShowKeyBoardTopView() override { return true; }
  virtual bool imageAllowsEditing() { return false; }
  virtual bool postImagePNGType() { return false; }
  virtual std::optional<UIImage> handleImageFrom(const std::optional<UIImage>& image) {
    return image;
  }
  // Whether a title field is editing (the new-topic composer's).
  virtual bool titleCellFirstResponder() { return false; }
  // Puts the picture's server address into the text.
  virtual void addImageInfoToReplayTextField(const BBSPostImage& image);
  // The keyboard bar stays on screen when the keyboard goes away.
  void removekeyBoardTopView() override {}
  void willShowKeyboard() override {}
  void willHideKeyboard() override {}
  // The bar over the keyboard, or none when no input of the bar is on.
  UIViewPtr keyBoardTopView() override;

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void handleCustomTopViewAtViewDidLoad() override;
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override;
  CGRect MBFrame() override;
  // The text row takes the keyboard on the next turn.
  virtual void showDefaultKeyBoard();

  // ---- Rows ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  virtual UITableViewCellPtr configureTitleCell(UITableView& tableView);
  virtual UITableViewCellPtr configurePosterCell(UITableView& tableView);
  virtual UITableViewCellPtr configurePostTextCell(UITableView& tableView);
  // The title button's action: the title and poster rows come and go.
  void toggeUser(const ObjectPtr& sender);
  UITableViewCellPtr replayTitleTextCellFromTableView();
  std::shared_ptr<ReplyTextCell> replayTextCellFromTableView();

  // ---- Text ----
  // The text row's text with line ends as "\r\n" (nothing without a text row).
  std::optional<std::string> postMessage();
  void addTextToReplayTextField(const std::optional<std::string>& text);
  void addCustomTextReplayToTextField(const std::optional<std::string>& text);
  // Drops `length` characters from the end (option YES), at most the whole text; option NO
  // leaves the text as it is.
  void removeTextFromReplayTextField(unsigned long length, bool option);
  void disableTextInput();
  void enableTextInput();
  bool textCellFirstResponder();
  void SmiliesViewInputText(SmiliesView& view, const std::string& text) override;
  void SmiliesViewRemoveLength(SmiliesView& view, unsigned long length, bool option) override;
  void KWWordsViewInputObject(KWWordsView& view, const BBSComWordPtr& word) override;

  // ---- The keyboard bar and its panels ----
  void KWKeyboardExViewActionIndex(KWKeyboardExView& bar, long index) override;
  void showWordView(const CGRect& barFrame);
  void showSmailView(const CGRect& barFrame);
  void removeSmailView();
  void removeWordsView();
  // The text and title rows give the keyboard up (next turn).
  void hideAllKeyboard();
  // The text row takes the keyboard (next turn).
  void showKeyBoard();
  void showCamera();
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;

  // ---- Pictures ----
  void insertImageFromCameraAction(const ObjectPtr& sender);
  void insertImageFromAlbumAction(const ObjectPtr& sender);
  // YES (after the alert) when the list already holds defaultMaxImageNumber pictures.
  bool isUploadMaxImage();
  void imagePickerController(UIImagePickerController& picker,
                             const UIImagePickerInfo& info) override;
  void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
  void performPostImageToServere(const std::optional<UIImage>& image);

  // ---- Drafts ----
  std::string cacheKeyFor(const std::string& field) const;
  bool needSaveCacheData();
  void loadCacheData();
  void saveCacheData();
  void deleteCacheData();
  // YES: the editor stays (the draft question was answered "取消").
  bool exitCancelAtSaveCacheData();

  // ---- Leaving ----
  void backAction(const ObjectPtr& sender) override;
  // The image back button's action: the draft question, then the navigation controller pops.
  void popCurrentViewController() override;
  virtual void autoPopViewController();

  // ---- Sending ----
  // Checks the text ("回复内容不能为空") and starts the send.
  virtual void sendAction(const ObjectPtr& sender);
  // One send of the text, the same for the reply, the new topic and the report: the sender's
  // login step, when it takes part, has to let the send go on; its request step gives the
  // request, which runs here (60 s, the desktop User-Agent, synchronously); its result step
  // reads the answer. A send that reached no answer of the site, or whose request step says
  // Done without a request, is not done. Then the outcome shows (finishSend). The editor also
  // calls it to send again, once, after a verification code.
  void sendmessage(const std::string& text);

  // The texts shown when a send ends without a message of the sender; null: nothing shown.
  struct SendTexts {
    const char* loginFailed;
    // Input missing, or no request and nothing said.
    const char* inputMissing;
    const char* networkError;
    const char* cannotReply;
    // A verification code wanted and no second send for it.
    const char* needsVerifyCode;
    // Refused, or any other end.
    const char* other;
  };
  // The reply editor's: "登录失败", "不能回复", "网络错误", "帖子不能回复", nothing, "失败!".
  virtual const SendTexts& sendTexts() const;
  // The text shown for an outcome without a message (nothing for Cancelled).
  std::optional<std::string> failureText(SendOutcome outcome) const;
  // Whether a send's outcome shows as an alert (else on the message strip).
  virtual bool showsSendOutcomeAsAlert() const { return false; }
  // An alert with the message and the one button "确认", presented by the editor: the
  // window's root is the one presenting the editor and could not show it.
  void showAlert(const std::string& message);

 protected:
  // ---- The sender's steps, as this editor's sender takes them (here the reply's sender,
  // `delegate`; without one: no login, no pictures, no request) ----
  virtual std::optional<SendStep> sendLoginStep();
  virtual std::optional<bool> sendInsertImageStep(const std::shared_ptr<BBSPostImage>& image);
  virtual SendStep sendRequestStep(const std::string& text);
  virtual SendStep sendResultStep(HttpRequest& request);
  // The send ended Done.
  virtual void sendFinished();
  // The send ended NeedsVerifyCode: whether to send once more.
  virtual bool sendAgainForCode();
  // Whether the user left while the send ran: the send then ends without a word.
  virtual bool sendAbandoned() const { return false; }
  // Shows the overlay and sends the text 0.1 s later, so that the overlay is drawn before the
  // send holds up the main thread.
  void startSend(const std::string& text);
  // Whether the request ran to an answer of the site (no network error, not cancelled, a
  // status below 400).
  static bool requestAnswered(const HttpRequest& request);

  // The title handed over or restored from the draft.
  const std::optional<std::string>& storedPostTitle() const { return postTitle_; }
  // What leaving does once the draft question let the editor go: the sender hears of it, a
  // running request is cancelled, the overlay goes and the editor closes.
  void leaveEditor();
  // The text row's text view (null without one).
  std::shared_ptr<UITextView> textView();
  // Sets the text row's text.
  void setReplyText(const std::string& text);
 private:
  // Ends a send as its outcome says: Done closes the editor (the sender hears of it, the draft
  // goes) and shows the message; any other end keeps the editor and the draft, puts the text
  // on the pasteboard and shows the message, or the editor's text for the outcome.
  void finishSend(const std::string& text, SendStep step);
  // Runs `request` (held in mReplyRequest meanwhile).
  void runSendRequest(const std::shared_ptr<HttpRequest>& request);
  void wireInterfaceFile();
  void placePanel(const UIViewPtr& panel, const CGRect& barFrame);
  void takeAwayPanel(const UIViewPtr& panel);
  void presentPicker(UIImagePickerControllerSourceType source);

  std::weak_ptr<ReplyTextThreadProtocal> delegate_;
  BBSItemPtr bbsItem_;
  std::optional<std::string> initContent_;
  std::optional<std::string> postTitle_;
  std::vector<std::shared_ptr<BBSPostImage>> mBBSPostImages_;
  std::optional<UIColor> mNaviBarColor_;
  std::shared_ptr<NavigationView> navView_;
  std::shared_ptr<UITableView> mTableView_;
  std::shared_ptr<UILabel> mLabel_;
  std::shared_ptr<UIButton> btnBack_;
  std::shared_ptr<UIButton> btnSend_;
  std::shared_ptr<HttpRequest> mReplyRequest_;
  std::shared_ptr<KWWordsView> mWordsView_;
  std::shared_ptr<SmiliesView> mSView_;
  std::shared_ptr<UIActionSheet> cameraSheet_;
  bool showUser_ = false;
  // Whether a send of this user's tap already resent once after a verification code.
  bool resentForCode_ = false;
};

}  // namespace qimu
