/*
 * Finds cities for the typed text and hands the chosen one to whoever opened the screen. loadView
 * ties the views built here to the outlets by tag and makes the screen their delegate. Each text
 * change replaces filteredListContent_ and reloads the table, which reads its rows straight from
 * that list. A tapped row and the cancel button both end in disVisable, which passes on the row or
 * nothing.
 */
#include "weather/add_search_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_table_view_cell.h"
#include "weather/weather_city_list_db.h"

namespace qimu {

namespace {

constexpr double kCitySearchTitleHeight = 30;

// The interface file: the search bar (its prompt leaves room for the title label laid over
// it) along the top, the result table below.
std::vector<ObjectPtr> buildCitySearch() {
  // All frames derive from the screen's bounds: the bar takes the top 74 points and the table the
  // rest, so a 480-point-high screen gives a table of 406. The masks let the views follow later
  // size changes.
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 0, bounds.size.width, 74));
  bar->setTag(AddSearchViewController::kSearchBarTag);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  root->addSubview(bar);

  // The label runs from y = 4 to y = 30, which makes it 26 high. It is added after the bar and so
  // is drawn over it; its clear background lets the bar show through.
  auto title = std::make_shared<UILabel>(
      CGRectMake(0, 4, bounds.size.width, kCitySearchTitleHeight - 4));
  title->setTag(AddSearchViewController::kTitleLabelTag);
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::systemFontOfSize(14));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  root->addSubview(title);

  auto table = std::make_shared<UITableView>(
      CGRectMake(0, 74, bounds.size.width, bounds.size.height - 74));
  table->setTag(AddSearchViewController::kTableTag);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(table);
  return {root};
}

// The zero colour and zero offset leave the titles without a visible shadow. Bold is used for the
// selected scope, plain for the others.
Dictionary scopeTitleAttributes(bool bold, const char* colour) {
  Dictionary attributes;
  attributes.set("UITextAttributeFont", Value(std::string(bold ? "Bold System 17" : "System 17")));
  attributes.set("UITextAttributeTextColor", Value(std::string(colour)));
  attributes.set("UITextAttributeTextShadowColor", Value(std::string("00000000")));
  attributes.set("UITextAttributeTextShadowOffset", Value(std::string("{0, 0}")));
  return attributes;
}

}  // namespace

std::vector<ObjectPtr> AddSearchViewController::interfaceFileObjects() {
  return buildCitySearch();
}

void AddSearchViewController::loadView() {
  BaseModalViewController::loadView();
  UIView& root = *view();
  // The outlets are found by the tags given in buildCitySearch, so a tag changed in one place only
  // would leave its outlet unset. The other methods check the outlets before use.
  pSearchBar = viewWithTag<UISearchBar>(root, kSearchBarTag);
  listTable = viewWithTag<UITableView>(root, kTableTag);
  searchBarTitleLabel = viewWithTag<UILabel>(root, kTitleLabelTag);
  // shared_from_this needs the screen to be owned by a shared_ptr already. The views get weak
  // pointers, since the screen owns them and strong ones would form a cycle.
  auto self = std::static_pointer_cast<AddSearchViewController>(shared_from_this());
  if (pSearchBar) pSearchBar->setDelegate(std::weak_ptr<UISearchBarDelegate>(self));
  if (listTable) {
    listTable->setDataSource(std::weak_ptr<UITableViewDataSource>(self));
    listTable->setDelegate(std::weak_ptr<UITableViewDelegate>(self));
  }
}

void AddSearchViewController::viewDidLoad() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (listTable) {
    listTable->setBackgroundColor(settings->backgroundColor());
    listTable->setSeparatorColor(settings->seperateColor());
  }
  if (pSearchBar) {
    // The prompt is only blanks: it makes the bar reserve the prompt line, and the visible words
    // come from the label laid over it.
    pSearchBar->setPrompt(std::string("    "));
    pSearchBar->setShowsCancelButton(true);
  }
  if (searchBarTitleLabel) {
    searchBarTitleLabel->setText(std::string("通过名称、拼音、区号检索并添加城市"));
    searchBarTitleLabel->setTextColor(settings->frontColor());
  }
  BaseModalViewController::viewDidLoad();
  if (pSearchBar) configureSearchBar(*pSearchBar);
  if (listTable) listTable->reloadData();
}

void AddSearchViewController::configureSearchBar(UISearchBar& searchBar) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const bool night = settings->night();
  searchBar.setBackgroundColor(settings->backgroundColor());
  std::optional<UIImage> background = imageNamed(night ? "nav_img_bk_nt.png" : "nav_img_bk.png");
  if (background) {
    // The insets are top 42, left 1, bottom 2 and right 10: these edges keep their size and the
    // middle stretches to the bar's width. If the image is missing, the empty value is passed on
    // to both backgrounds.
    background = background->resizableImageWithCapInsets(UIEdgeInsets{42, 1, 2, 10});
  }
  searchBar.setBackgroundImage(background);
  searchBar.setBarStyle(night ? UIBarStyle::Black : UIBarStyle::Default);
  searchBar.setScopeBarBackgroundImage(background);
  searchBar.setScopeBarButtonTitleTextAttributes(scopeTitleAttributes(false, "585858FF"),
                                                 UIControlStateNormal);
  searchBar.setScopeBarButtonTitleTextAttributes(scopeTitleAttributes(true, "A54A00FF"),
                                                 UIControlStateSelected);
  const std::optional<UIImage> field =
      imageNamed(night ? "bbs_edit_search_nt.png" : "bbs_edit_search.png");
  searchBar.setSearchFieldBackgroundImage(field, UIControlStateNormal);
  searchBar.setSearchFieldBackgroundImage(field, UIControlStateDisabled);
}

void AddSearchViewController::configureSearchBarCancelButton(UIButton& button) {
  // The loop clears the background, image and title shadow for three states, leaving a plain text
  // button. The disabled state is not among them; searchBarShouldBeginEditing sets its title
  // separately.
  for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted,
                               UIControlStateSelected}) {
    button.setTitle(std::string("取消"), state);
    button.setBackgroundImage(UIImage::emptyImage(), state);
    button.setImage(std::nullopt, state);
    button.setTitleShadowColor(UIColor::clearColor(), state);
  }
  button.setTitleColor(Settings::defaultSetting()->frontColor(), UIControlStateNormal);
}

void AddSearchViewController::configureSearchBarTextField(UITextField& field) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  field.setBackgroundColor(settings->blockColor());
  field.setTextColor(settings->frontColor());
  // The settings' value is cast straight to the enum, so its numbers must match the enum's values.
  field.setKeyboardAppearance(static_cast<UIKeyboardAppearance>(settings->keyboardAppearance()));
}

// viewWillAppear asks this to hide the bar and viewDidDisappear asks again to bring it back, so
// the answer has to stay the same between the two.
bool AddSearchViewController::hidesNavigationBar() const {
  return navigationController() && navDelegate();
}

void AddSearchViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  if (hidesNavigationBar()) navigationController()->setNavigationBarHidden(true, true);
  if (pSearchBar) pSearchBar->becomeFirstResponder();
}

void AddSearchViewController::viewDidDisappear(bool animated) {
  BaseModalViewController::viewDidDisappear(animated);
  if (hidesNavigationBar()) navigationController()->setNavigationBarHidden(false, true);
}

void AddSearchViewController::viewDidUnload() {
  // After this the outlets for the bar and the table are null until loadView runs again, which is
  // why the other methods test them first.
  pSearchBar.reset();
  filteredListContent_.clear();
  listTable.reset();
  BaseModalViewController::viewDidUnload();
}

bool AddSearchViewController::lightStatusBar() const { return Settings::defaultSetting()->night(); }

std::optional<UIColor> AddSearchViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

void AddSearchViewController::handleCustomTopViewAtViewDidLoad() {
  if (pSearchBar) resetView(pSearchBar, 20, 0);
  if (listTable) resetView(listTable, 20, -20);
  if (searchBarTitleLabel) resetView(searchBarTitleLabel, 20, 0);
}

void AddSearchViewController::updateStatusBarFinished() {
  if (isHideStatusBar()) {
    hideStatusBarBackgroundView();
  } else {
    showStatusBarBackgroundView();
  }
}

// ---- Searching ----

void AddSearchViewController::filterContentForSearchText(const std::string& searchText,
                                                         const std::string& /*scope*/) {
  // Clearing first means an empty text leaves no rows at all, rather than every city. The table is
  // not reloaded here; whoever calls this must do that, as the search bar's text handler does.
  filteredListContent_.clear();
  if (searchText.empty()) return;
  filteredListContent_ = WeatherCityListDB::defaultDB().citiesBeginningWith(searchText);
}

// Runs on each text change. "0" and "01" have at most two code points and clear the rows, while
// "010" has three and is looked up. Counting code points rather than bytes keeps the limit right
// for Chinese characters, which take several bytes each in UTF-8. The table is reloaded on both
// paths, so old rows never stay on screen.
void AddSearchViewController::searchBar(UISearchBar& searchBar, const std::string& searchText) {
  // "0" and one more character name no area code yet: no query for them.
  if (searchText.starts_with("0") && codePointCount(searchText) <= 2) {
    filteredListContent_.clear();
  } else {
    const std::vector<std::string>& scopes = searchBar.scopeButtonTitles();
    const long selected = searchBar.selectedScopeButtonIndex();
    // The index is checked against both ends, so a bar without scopes or without a selection gives
    // an empty scope instead of a read outside the list.
    const std::string scope = selected >= 0 && static_cast<size_t>(selected) < scopes.size()
                                  ? scopes[static_cast<size_t>(selected)]
                                  : std::string();
    filterContentForSearchText(searchText, scope);
  }
  if (listTable) listTable->reloadData();
}

bool AddSearchViewController::searchBarShouldBeginEditing(UISearchBar& searchBar) {
  // The cancel button must be showing before it is asked for; its styling and the text field's are
  // applied here, each time editing begins, and are skipped if the bar has no such view. Returning
  // true lets the editing start.
  searchBar.setShowsCancelButton(true, true);
  if (const auto& cancel = searchBar.cancelButton()) {
    cancel->setTitle(std::string("取消"), UIControlStateNormal);
    cancel->setTitle(std::string("取消"), UIControlStateDisabled);
    configureSearchBarCancelButton(*cancel);
  }
  if (const auto& field = searchBar.searchField()) configureSearchBarTextField(*field);
  return true;
}

void AddSearchViewController::searchBarSearchButtonClicked(UISearchBar& searchBar) {
  searchBar.resignFirstResponder();
  // The cancel button stays usable once the keyboard is gone.
  if (const auto& cancel = searchBar.cancelButton(); cancel && !cancel->isEnabled()) {
    cancel->setEnabled(true);
  }
}

void AddSearchViewController::searchBarCancelButtonClicked(UISearchBar& /*searchBar*/) {
  disVisable(std::nullopt);
}

// At most one receiver hears the result: the result delegate first, then the city search delegate,
// and the screen dismisses itself only when neither is alive. Both are held weakly, so one that
// has been destroyed counts as not set. The local shared_ptr keeps the receiver alive during its
// call.
void AddSearchViewController::disVisable(const std::optional<Dictionary>& row) {
  if (auto result = delegate()) {
    result->SearchViewControllerSelected(*this, row);
    return;
  }
  if (auto result = citySearchDelegate_.lock()) {
    result->SearchViewControllerSelected(row);
    return;
  }
  dismissViewControllerAnimated(true, nullptr);
}

// ---- The table ----

long AddSearchViewController::tableViewNumberOfRowsInSection(UITableView& /*tableView*/,
                                                            long /*section*/) {
  return static_cast<long>(filteredListContent_.size());
}

UITableViewCellPtr AddSearchViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    // The background is set only when a cell is made, but the text and its colour are set on every
    // use, because a reused cell still carries those of its former row.
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(UIColor::clearColor());
  }
  const auto row = static_cast<size_t>(indexPath.row());
  // A row beyond the list gets no text, which also wipes what a reused cell showed before.
  cell->textLabel()->setText(row < filteredListContent_.size()
                                 ? OptString(filteredListContent_[row].get("city_name").stringValue())
                                 : std::nullopt);
  cell->textLabel()->setTextColor(Settings::defaultSetting()->frontColor());
  return cell;
}

std::optional<NSIndexPath> AddSearchViewController::tableViewWillSelectRowAtIndexPath(
    UITableView& /*tableView*/, const NSIndexPath& indexPath) {
  // The keyboard goes away before the selection takes effect; returning the same path lets the
  // selection go ahead.
  if (pSearchBar) pSearchBar->resignFirstResponder();
  return indexPath;
}

void AddSearchViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                               const NSIndexPath& indexPath) {
  const long row = indexPath.row();
  if (row >= 0 && static_cast<size_t>(row) < filteredListContent_.size()) {
    // The row is copied, so the choice stays valid even if the list is replaced before the block
    // runs. The weak pointer turns the block into a no-op if the screen is gone by then.
    Dictionary chosen = filteredListContent_[static_cast<size_t>(row)];
    std::weak_ptr<AddSearchViewController> weak =
        std::static_pointer_cast<AddSearchViewController>(shared_from_this());
    dispatchMain([weak, chosen] {
      if (auto self = weak.lock()) self->disVisable(chosen);
    });
  }
  // Runs for an out-of-range row too, so no row stays highlighted even when nothing was chosen.
  tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace qimu
