#pragma once
// AddSearchViewController: the modal city search. The user types a city's Chinese name, its
// pinyin or its telephone area code and picks a city from the rows found in the city
// database; the row (or nothing, when they cancel) goes to the result delegate. Interface file
// "AddSearchViewController" (outlets pSearchBar, listTable, searchBarTitleLabel). The settings
// screen makes it by class name and hears the result through the engine's face
// (CitySearchScreen, CitySearchDelegate). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/cal_weather_services.h"
#include "kit/base_modal_view_controller.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

class AddSearchViewController;

class AddSearchViewControllerResultDelegate {
 public:
  virtual ~AddSearchViewControllerResultDelegate() = default;
  // `SearchViewController:selected:`: the chosen city row ("city_id", "tel_code",
  // "city_name", "city_e_name"), or nothing when the user cancelled. The delegate closes
  // the screen.
  virtual void SearchViewControllerSelected(AddSearchViewController& controller,
                                            const std::optional<Dictionary>& row) = 0;
};

class AddSearchViewController : public BaseModalViewController,
                                public UISearchBarDelegate,
                                public UITableViewDelegate,
                                public UITableViewDataSource,
                                public CitySearchScreen {
 public:
  inline static constexpr char kInterfaceFile[] = "AddSearchViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  inline static constexpr char kCellIdentifier[] = "_SearchTableCell_";
  static constexpr long kSearchBarTag = 6201;
  static constexpr long kTableTag = 6202;
  static constexpr long kTitleLabelTag = 6203;

  AddSearchViewController() : BaseModalViewController(kInterfaceFile) {}
  std::string className() const override { return "AddSearchViewController"; }

  std::shared_ptr<AddSearchViewControllerResultDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AddSearchViewControllerResultDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The delegate as a screen that made this one by name sets it (used when no result delegate
  // is set).
  void setCitySearchDelegate(std::weak_ptr<CitySearchDelegate> delegate) override {
    citySearchDelegate_ = std::move(delegate);
  }
  // The rows shown.
  std::vector<Dictionary>& filteredListContent() { return filteredListContent_; }

  // Empties the rows and, for a text that is not empty, finds the cities whose name, pinyin
  // or area code begins with it, ordered by area code (the scope is not used).
  void filterContentForSearchText(const std::string& searchText, const std::string& scope);
  // `disVisable:`: the row (or nothing) to the delegate; without one the screen closes itself.
  void disVisable(const std::optional<Dictionary>& row);
  void configureSearchBar(UISearchBar& searchBar);
  void configureSearchBarCancelButton(UIButton& button);
  void configureSearchBarTextField(UITextField& field);

  // ---- Life cycle and the base class's hooks ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override;
  void handleCustomTopViewAtViewDidLoad() override;
  void updateStatusBarFinished() override;
  CGSize popPreferredContentSize() const override { return {320, 530}; }

  // ---- The search bar ----
  bool searchBarShouldBeginEditing(UISearchBar& searchBar) override;
  void searchBar(UISearchBar& searchBar, const std::string& searchText) override;
  void searchBarSearchButtonClicked(UISearchBar& searchBar) override;
  void searchBarCancelButtonClicked(UISearchBar& searchBar) override;
  using UISearchBarDelegate::searchBar;

  // ---- The table ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

  // Outlets.
  std::shared_ptr<UISearchBar> pSearchBar;
  std::shared_ptr<UITableView> listTable;
  std::shared_ptr<UILabel> searchBarTitleLabel;

 private:
  bool hidesNavigationBar() const;

  std::weak_ptr<AddSearchViewControllerResultDelegate> delegate_;
  std::weak_ptr<CitySearchDelegate> citySearchDelegate_;
  std::vector<Dictionary> filteredListContent_;
};

}  // namespace qimu
