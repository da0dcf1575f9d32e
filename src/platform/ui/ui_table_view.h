#pragma once
// A table: rows in sections, one above the other, in a scroll view. The data source gives
// the numbers of sections and rows and a cell per row; the delegate gives heights, section
// header and footer views, and hears selection and the scroll view's calls.
//
// Only the rows on screen have cells. As the table scrolls, cells of rows that leave go to a
// reuse pool by their reuse identifier, and the data source's cellForRowAtIndexPath, asked
// for the rows that come in, takes them back with dequeueReusableCellWithIdentifier (which
// runs prepareForReuse). A section header or footer is a view of the delegate's or, for a
// title, a header-footer view of the table's; in the plain style the header of the section
// at the top stays pinned to the top while its rows pass under it.
//
// The table reads its data on first use and again on reloadData. Insertions, deletions and
// reloads of rows and sections (grouped between beginUpdates and endUpdates, or one at a
// time) keep the cells of the other rows; the counts the data source gives afterwards must
// agree with the changes, else the table says so in the log and reloads everything.
// Animated changes fade rows in and out on the clock.
//
// A tap on a row (touches reaching the table through its cells) highlights it while the
// finger is down and selects it when the finger lifts; a swipe on a row shows its delete
// button when the data source takes commitEditingStyle. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ns_index_path.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_table_view_cell.h"
#include "platform/ui/platform_texts.h"

namespace qimu {

class UISwipeGestureRecognizer;

class UITableView;

enum class UITableViewStyle : int { Plain = 0, Grouped = 1 };
enum class UITableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class UITableViewRowAnimation : int {
  Fade = 0,
  Right = 1,
  Left = 2,
  Top = 3,
  Bottom = 4,
  None = 5,
  Middle = 6,
  Automatic = 100,
};

// A section header or footer made by the table for a title: a text label in a content view.
class UITableViewHeaderFooterView : public UIView {
 public:
  UITableViewHeaderFooterView();
  std::string className() const override { return "UITableViewHeaderFooterView"; }
  const UIViewPtr& contentView() const { return contentView_; }
  const std::shared_ptr<UILabel>& textLabel() const { return textLabel_; }
  void layoutSubviews() override;

 private:
  UIViewPtr contentView_;
  std::shared_ptr<UILabel> textLabel_;
};

// Held weakly.
class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;

  virtual long numberOfSectionsInTableView(UITableView& tableView) {
    (void)tableView;
    return 1;
  }
  // `tableView:numberOfRowsInSection:`.
  virtual long tableViewNumberOfRowsInSection(UITableView& tableView, long section) = 0;
  // `tableView:cellForRowAtIndexPath:`; a null cell is logged and shown as an empty cell.
  virtual UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) = 0;
  // `tableView:titleForHeaderInSection:` / `tableView:titleForFooterInSection:`.
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView& tableView,
                                                                      long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView& tableView,
                                                                      long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  // `tableView:canEditRowAtIndexPath:`.
  virtual bool tableViewCanEditRowAtIndexPath(UITableView& tableView,
                                              const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return true;
  }
  // Whether this data source implements commitEditingStyle (the platform asks whether it
  // responds to it): without it rows cannot be swiped to delete.
  virtual bool respondsToCommitEditingStyle() const { return false; }
  // `tableView:commitEditingStyle:forRowAtIndexPath:`: the delete button (or the insert
  // control) was tapped; the data source changes its data and the table (deleteRows...).
  virtual void tableViewCommitEditingStyle(UITableView& tableView,
                                           UITableViewCellEditingStyle style,
                                           const NSIndexPath& indexPath) {
    (void)tableView;
    (void)style;
    (void)indexPath;
  }
};

// Held weakly; also the table's scroll-view delegate. Every call is optional: heights
// answer nullopt to leave the table's own (rowHeight, sectionHeaderHeight ...).
class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                                 const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForHeaderInSection(UITableView& tableView,
                                                                  long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForFooterInSection(UITableView& tableView,
                                                                  long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  // Views in place of the titles; null: the title's view (or none).
  virtual UIViewPtr tableViewViewForHeaderInSection(UITableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  virtual UIViewPtr tableViewViewForFooterInSection(UITableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  // Just before a cell goes on screen.
  virtual void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell,
                                        const NSIndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    (void)indexPath;
  }
  // `tableView:willSelectRowAtIndexPath:`: the row to select instead, or nullopt for none.
  virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) {
    (void)tableView;
    return indexPath;
  }
  virtual void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) {
    (void)tableView;
    return indexPath;
  }
  virtual void tableViewDidDeselectRowAtIndexPath(UITableView& tableView,
                                                  const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  // `tableView:accessoryButtonTappedForRowWithIndexPath:` (the detail accessories).
  virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                                 const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  // The style of a row while the table edits (and whether a swipe may delete it).
  virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return UITableViewCellEditingStyle::Delete;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return platformText(PlatformText::Delete);
  }
  // Around a swipe's delete button: shown, then gone (after the commit or a dismissal).
  virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView& tableView,
                                                       const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  virtual void tableViewDidEndEditingRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
};

using UITableViewPtr = std::shared_ptr<UITableView>;

class UITableView : public UIScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kPlainSectionHeaderHeight = 22;
  static constexpr double kGroupedSectionHeaderHeight = 10;
  // A grouped section's title needs at least this much room.
  static constexpr double kGroupedTitleHeight = 38;
  static constexpr double kRowAnimationDuration = 0.3;

  UITableView() : UITableView(CGRectZero) {}
  explicit UITableView(const CGRect& frame, UITableViewStyle style = UITableViewStyle::Plain);
  ~UITableView() override;

  std::string className() const override { return "UITableView"; }
  UITableViewStyle style() const { return style_; }

  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The table reads the new data source's data on its next use.
  void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
  std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

  // ---- Sizes and look ----
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; }
  const std::optional<UIColor>& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<UIColor> color) { separatorColor_ = std::move(color); }
  UIEdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(UIEdgeInsets inset) { separatorInset_ = inset; }
  // Behind everything, the size of the visible part.
  const UIViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(UIViewPtr view);
  // Above the first section / below the last, the table's width and their own height.
  const UIViewPtr& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(UIViewPtr view);
  const UIViewPtr& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(UIViewPtr view);

  // ---- Data ----
  // Reads everything again: the cells on screen go to the reuse pool, the selection and a
  // shown delete button go, and the rows on screen are asked for again.
  void reloadData();
  long numberOfSections();
  long numberOfRowsInSection(long section);

  // ---- Cells ----
  // A cell of that identifier from the reuse pool (prepared for reuse); null when none is
  // waiting.
  UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The same, or a new cell from the factory registered for the identifier (logged and an
  // empty cell without one).
  UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                       const NSIndexPath& indexPath);
  // `registerClass:forCellReuseIdentifier:`.
  void registerCellFactory(std::function<UITableViewCellPtr()> factory,
                           const std::string& identifier);
  // The cells on screen, in index-path order.
  std::vector<UITableViewCellPtr> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleRows();
  // The row's cell when it is on screen; null otherwise.
  UITableViewCellPtr cellForRowAtIndexPath(const NSIndexPath& indexPath);
  // The row of a cell on screen; nullopt for any other cell.
  std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
  // The row under a point of the table (its content coordinates); nullopt in headers,
  // footers and outside the rows.
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
  std::vector<NSIndexPath> indexPathsForRowsInRect(const CGRect& rect);
  // The section header's view on screen; null when none.
  UIViewPtr headerViewForSection(long section);
  UIViewPtr footerViewForSection(long section);

  // ---- Geometry (content coordinates) ----
  CGRect rectForSection(long section);
  CGRect rectForHeaderInSection(long section);
  CGRect rectForFooterInSection(long section);
  CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
  // Scrolls the row to the position (None: the least scroll that shows it), within the
  // limits; a plain table keeps the row clear of its pinned section header.
  void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position,
                              bool animated);

  // ---- Selection ----
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
  std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
  // Selects (nullopt: deselects) without telling the delegate, then scrolls as asked.
  void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                            UITableViewScrollPosition position);
  // Without telling the delegate; animated: the cell's selection fades out on the clock.
  void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
  // What a finger's tap on the row does: will-select (which may redirect or refuse),
  // will/did-deselect of the row selected before, the selection, did-select.
  void selectRowByUser(const NSIndexPath& indexPath);

  // ---- Editing ----
  bool isEditing() const { return editing_; }
  // The cells show their editing controls (or lose them); a shown delete button goes.
  void setEditing(bool editing, bool animated);
  // What a swipe across the row does: the row shows its delete button when the data source
  // takes commitEditingStyle, may edit the row and its editing style is Delete
  // (will-begin-editing first). False when it cannot.
  // A leftward swipe across a row (the table's swipeGestureRecognizer) does this.
  bool swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath);
  const std::shared_ptr<UISwipeGestureRecognizer>& swipeGestureRecognizer() const {
    return swipe_;
  }
  // The row whose delete button shows; nullopt when none.
  std::optional<NSIndexPath> indexPathForDeleteConfirmation() const { return swipeRow_; }
  // Hides the delete button (did-end-editing for a swipe).
  void endSwipeToDelete();

  // ---- Updates ----
  void beginUpdates();
  void endUpdates();
  void insertSections(const std::set<long>& sections, UITableViewRowAnimation animation);
  void deleteSections(const std::set<long>& sections, UITableViewRowAnimation animation);
  void reloadSections(const std::set<long>& sections, UITableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                              UITableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                              UITableViewRowAnimation animation);
  void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                              UITableViewRowAnimation animation);

  // ---- Touches ----
  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 protected:
  void contentOffsetDidChange() override;
  void boundsSizeDidChange(CGSize oldSize) override;

 private:
  struct Section {
    long rows = 0;
    double top = 0;  // of the header
    double headerHeight = 0;
    double footerHeight = 0;
    // Row tops from the first row's top: rows + 1 entries, the last the rows' height.
    std::vector<double> rowTops{0.0};
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
    UIViewPtr headerView;  // the delegate's, kept for the section
    UIViewPtr footerView;
    double rowsTop() const { return top + headerHeight; }
    double rowsBottom() const { return rowsTop() + rowTops.back(); }
    double bottom() const { return rowsBottom() + footerHeight; }
  };
  struct PendingUpdates {
    std::set<long> insertedSections, deletedSections, reloadedSections;
    std::set<NSIndexPath> insertedRows, deletedRows, reloadedRows;
    UITableViewRowAnimation animation = UITableViewRowAnimation::None;
  };

  void ensureLoaded();
  // Reads the sections, rows, heights and titles from the data source and delegate.
  void readStructure();
  void updateContentSize();
  void removeShownSupplementaries();
  // Puts the cells, headers and footers of what is on screen in place.
  void tile();
  UITableViewCellPtr makeCell(const NSIndexPath& indexPath);
  // Off the table and into the reuse pool (cells without an identifier are dropped).
  void recycle(const UITableViewCellPtr& cell);
  void prepareCellForDisplay(UITableViewCell& cell, const NSIndexPath& indexPath);
  void applyUpdates();
  void noteAnimation(UITableViewRowAnimation animation);
  bool isValid(const NSIndexPath& indexPath) const;
  long sectionAtY(double y) const;
  void editingControlTapped(const NSIndexPath& indexPath);
  void accessoryTapped(const NSIndexPath& indexPath);
  void showDeleteButton(UITableViewCell& cell, const NSIndexPath& indexPath);
  void commitEditing(UITableViewCellEditingStyle style, const NSIndexPath& indexPath);
  UITableViewCellEditingStyle editingStyleFor(const NSIndexPath& indexPath);
  bool canEdit(const NSIndexPath& indexPath);
  std::optional<NSIndexPath> rowAtTouch(const std::vector<UITouchPtr>& touches);
  void placeSupplementary(long section, bool header, const CGRect& frame, bool onScreen);

  UITableViewStyle style_;
  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
  std::optional<UIColor> separatorColor_;
  UIEdgeInsets separatorInset_ = {0, 15, 0, 0};
  UIViewPtr backgroundView_;
  UIViewPtr tableHeaderView_;
  UIViewPtr tableFooterView_;

  bool needsReload_ = true;
  bool tiling_ = false;
  std::vector<Section> sections_;
  std::map<NSIndexPath, UITableViewCellPtr> visible_;
  std::map<std::string, std::vector<UITableViewCellPtr>> reusePool_;
  std::map<std::string, std::function<UITableViewCellPtr()>> factories_;
  // Header and footer views on screen, by section.
  std::map<long, UIViewPtr> shownHeaders_;
  std::map<long, UIViewPtr> shownFooters_;

  bool allowsSelection_ = true;
  bool allowsSelectionDuringEditing_ = false;
  std::optional<NSIndexPath> selected_;
  std::optional<NSIndexPath> touchedRow_;
  bool editing_ = false;
  std::optional<NSIndexPath> swipeRow_;
  std::shared_ptr<UISwipeGestureRecognizer> swipe_;
  // The delete button was shown by the editing control, not by a swipe.
  bool swipeFromEditing_ = false;

  int updateDepth_ = 0;
  PendingUpdates pending_;
  // Rows that came in with an animated change: they fade in when their cells appear.
  std::set<NSIndexPath> fadeIn_;
};

}  // namespace qimu
