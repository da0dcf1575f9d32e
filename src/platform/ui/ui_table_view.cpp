/*
 * Shows a scrolling list of sections and rows while holding cells just for the rows on screen.
 * readStructure() asks the data source and delegate for counts, titles and heights and caches them
 * as offsets; updateContentSize() sizes the content from these, and tile() matches cells, headers
 * and footers to the visible band. Changed settings set needsReload_, and the reading waits until
 * layout or a query calls ensureLoaded(). Inserts, deletes and reloads gather in pending_, from
 * which applyUpdates() maps old rows to new ones, or reloads when the counts disagree. Touches,
 * swipes and editing controls lead to a selection or to commitEditing().
 */
#include "platform/ui/ui_table_view.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/target_action.h"

#include "platform/ui/ui_swipe_gesture_recognizer.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

constexpr double kTitleInset = 15;

// Where each old index goes when `deleted` (old indices) go and `inserted` (new indices)
// come: -1 for a deleted one. Nullopt when the indices are out of range or the counts
// disagree.
std::optional<std::vector<long>> mapIndices(long oldCount, const std::set<long>& deleted,
                                            const std::set<long>& inserted, long newCount) {
  for (long d : deleted) {
    if (d < 0 || d >= oldCount) return std::nullopt;
  }
  for (long i : inserted) {
    if (i < 0 || i >= newCount) return std::nullopt;
  }
  // The sets drop duplicates, so an index named twice counts once. With 5 old entries, 1 deleted
  // and 2 inserted, newCount has to be 6.
  if (oldCount - static_cast<long>(deleted.size()) + static_cast<long>(inserted.size()) != newCount) {
    return std::nullopt;
  }
  // Survivors keep their order and take the new places that no insert claims. With 4 old entries,
  // deleted {1} and inserted {0}, next skips 0, so old 0 goes to 1, old 1 stays -1, old 2 goes to
  // 2 and old 3 to 3.
  std::vector<long> map(static_cast<size_t>(oldCount), -1);
  long next = 0;
  for (long old = 0; old < oldCount; ++old) {
    if (deleted.count(old)) continue;
    while (inserted.count(next)) ++next;
    map[static_cast<size_t>(old)] = next++;
  }
  return map;
}

bool animates(UITableViewRowAnimation animation) { return animation != UITableViewRowAnimation::None; }

}  // namespace

// ---- Header-footer view ----

UITableViewHeaderFooterView::UITableViewHeaderFooterView() : UIView(CGRectZero) {
  setBackgroundColor(UIColor(0.97, 1.0));
  contentView_ = std::make_shared<UIView>(CGRectZero);
  contentView_->setBackgroundColor(UIColor::clearColor());
  addSubview(contentView_);
  textLabel_ = std::make_shared<UILabel>();
  textLabel_->setFont(UIFont::boldSystemFontOfSize(14));
  textLabel_->setBackgroundColor(UIColor::clearColor());
  contentView_->addSubview(textLabel_);
}

void UITableViewHeaderFooterView::layoutSubviews() {
  const CGRect b = bounds();
  contentView_->setFrame(b);
  // The width is held at zero for a view narrower than both insets: a width of 20 would give 20 -
  // 30 = -10.
  textLabel_->setFrame(CGRectMake(kTitleInset, 0, std::max(0.0, b.size.width - 2 * kTitleInset),
                                  b.size.height));
}

// ---- Table ----

UITableView::UITableView(const CGRect& frame, UITableViewStyle style)
    : UIScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == UITableViewStyle::Plain ? kPlainSectionHeaderHeight
                                                            : kGroupedSectionHeaderHeight),
      sectionFooterHeight_(style == UITableViewStyle::Plain ? kPlainSectionHeaderHeight
                                                            : kGroupedSectionHeaderHeight) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == UITableViewStyle::Plain ? UIColor::whiteColor()
                                                      : UIColor(0.94, 0.94, 0.96, 1.0));
  swipe_ = std::make_shared<UISwipeGestureRecognizer>();
  swipe_->setDirection(UISwipeGestureRecognizerDirectionLeft);
  // The handler captures nothing and finds the table through the recognizer's own view, so it
  // holds no pointer that could outlive the table.
  swipe_->addTarget(TargetAction([](const ObjectPtr& sender) {
    auto* swipe = static_cast<UISwipeGestureRecognizer*>(sender.get());
    auto* table = dynamic_cast<UITableView*>(swipe->view());
    if (!table) return;
    if (auto row = table->indexPathForRowAtPoint(swipe->locationInView(table)))
      table->swipeToDeleteRowAtIndexPath(*row);
  }));
  addGestureRecognizer(swipe_);
}

UITableView::~UITableView() = default;

// Just marks the table. The new source is first asked at the next layout or query, so several
// setters in a row cost one read.
void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
  // The base class gets the delegate too, and it must get its copy before the move below empties
  // the parameter.
  UIScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
  needsReload_ = true;
  setNeedsLayout();
}

// Row heights are built into the cached offsets, so a new default needs the structure read again.
// A height given by the delegate still wins, and the reload clears the selection.
void UITableView::setRowHeight(double height) {
  rowHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setBackgroundView(UIViewPtr view) {
  if (view == backgroundView_) return;
  // The old view is detached only while it is still a child of this table; it may have been given
  // to another parent since.
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 keeps the view behind the cells. tile() sets its frame to the bounds on each pass,
    // so it stays in place while the content scrolls over it.
    insertSubviewAtIndex(backgroundView_, 0);
  }
}

void UITableView::setTableHeaderView(UIViewPtr view) {
  if (view == tableHeaderView_) return;
  if (tableHeaderView_ && tableHeaderView_->superview() == this) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // The pending reload reads the header's height itself, so there are no cached offsets to correct
  // yet.
  if (needsReload_) return;
  // The sections move by the header's height.
  readStructure();
  updateContentSize();
  // Cells already shown are kept and merely get their new frames, so the selection survives,
  // unlike with reloadData().
  tile();
}

void UITableView::setTableFooterView(UIViewPtr view) {
  if (view == tableFooterView_) return;
  if (tableFooterView_ && tableFooterView_->superview() == this) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (needsReload_) return;
  // The footer lies after the last section, so no section moves and the structure need not be read
  // again.
  updateContentSize();
  tile();
}

// ---- Data ----

void UITableView::ensureLoaded() {
  if (needsReload_) reloadData();
}

void UITableView::reloadData() {
  // Cleared before anything is read: a data source that queries the table from its callbacks would
  // otherwise start another reload through ensureLoaded(), and tile() does nothing while the flag
  // is set.
  needsReload_ = false;
  if (swipeRow_) {
    // The button is hidden while the cell can still be found in visible_; after the recycling
    // below it would go into the pool with the button open.
    if (auto it = visible_.find(*swipeRow_); it != visible_.end()) it->second->hideDeleteConfirmation();
    swipeRow_.reset();
  }
  // The cells go back to the pool before tile() runs, so the data source can dequeue them for the
  // new rows.
  for (auto& [ip, cell] : visible_) recycle(cell);
  visible_.clear();
  removeShownSupplementaries();
  selected_.reset();
  touchedRow_.reset();
  fadeIn_.clear();
  readStructure();
  updateContentSize();
  tile();
}

// Rebuilds sections_ from nothing and leaves it empty without a data source. A height is asked for
// each row, visible or not, so the cost grows with the whole table; in return tile() and the
// geometry methods find rows by bisection without asking again.
void UITableView::readStructure() {
  sections_.clear();
  auto source = dataSource();
  auto d = delegate();
  if (!source) return;
  const long count = std::max(0L, source->numberOfSectionsInTableView(*this));
  sections_.resize(static_cast<size_t>(count));
  const bool grouped = style_ == UITableViewStyle::Grouped;
  // Runs down the content as the top of the next section, starting below the table's header view.
  double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  for (long s = 0; s < count; ++s) {
    Section& sec = sections_[static_cast<size_t>(s)];
    sec.rows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, s));
    sec.headerTitle = source->tableViewTitleForHeaderInSection(*this, s);
    sec.footerTitle = source->tableViewTitleForFooterInSection(*this, s);
    if (d) {
      sec.headerView = d->tableViewViewForHeaderInSection(*this, s);
      sec.footerView = d->tableViewViewForFooterInSection(*this, s);
    }
    // Without the delegate's height: the table's own for a view or a title (a grouped
    // title at least its room), nothing in a plain table without either, the table's own
    // spacing in a grouped one.
    auto natural = [&](const UIViewPtr& view, const std::optional<std::string>& title,
                       double standard) {
      if (view) return standard;
      if (title) return grouped ? std::max(standard, kGroupedTitleHeight) : standard;
      return grouped ? standard : 0.0;
    };
    std::optional<double> header = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
    std::optional<double> footer = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
    // A height from the delegate wins, zero included. Negative heights are raised to zero so that
    // the offsets never decrease, which the binary searches rely on.
    sec.headerHeight = std::max(0.0, header.value_or(natural(sec.headerView, sec.headerTitle,
                                                             sectionHeaderHeight_)));
    sec.footerHeight = std::max(0.0, footer.value_or(natural(sec.footerView, sec.footerTitle,
                                                             sectionFooterHeight_)));
    // Holds one entry more than there are rows, measured from the top of the section's rows.
    // Heights 44, 60 and 44 give 0, 44, 104, 148: row r spans entries r to r + 1, and the last
    // entry is the height of all the rows. An empty section keeps the single 0.
    sec.rowTops.assign(1, 0.0);
    sec.rowTops.reserve(static_cast<size_t>(sec.rows) + 1);
    double rowY = 0;
    for (long r = 0; r < sec.rows; ++r) {
      std::optional<double> h =
          d ? d->tableViewHeightForRowAtIndexPath(*this, NSIndexPath::indexPathForRow(r, s))
            : std::nullopt;
      rowY += std::max(0.0, h.value_or(rowHeight_));
      sec.rowTops.push_back(rowY);
    }
    sec.top = y;
    // bottom() is read after the top, the heights and the row offsets are set, so the next section
    // starts exactly where this one ends.
    y = sec.bottom();
  }
}

void UITableView::updateContentSize() {
  const double width = bounds().size.width;
  double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                               : sections_.back().bottom();
  if (tableHeaderView_) {
    tableHeaderView_->setFrame(CGRectMake(0, 0, width, tableHeaderView_->frame().size.height));
  }
  // The footer keeps its own height and takes the table's width. Sections that end at 500 and a
  // footer of 40 give a content height of 540.
  if (tableFooterView_) {
    const double h = tableFooterView_->frame().size.height;
    tableFooterView_->setFrame(CGRectMake(0, y, width, h));
    y += h;
  }
  setContentSize({width, y});
}

long UITableView::numberOfSections() {
  ensureLoaded();
  return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
  return sections_[static_cast<size_t>(section)].rows;
}

// Checks against the cached sections without loading them, so callers run ensureLoaded() first.
// The section is tested before the row because the row test indexes sections_ with it.
bool UITableView::isValid(const NSIndexPath& ip) const {
  return ip.section() >= 0 && ip.section() < static_cast<long>(sections_.size()) && ip.row() >= 0 &&
         ip.row() < sections_[static_cast<size_t>(ip.section())].rows;
}

// Finds the first section that ends below y. With bottoms at 100 and 250, y = 100 gives 1, as a
// boundary belongs to the section after it, and y = 250 gives 2, the section count, which callers
// must treat as none. A y above the first section gives 0.
long UITableView::sectionAtY(double y) const {
  auto it = std::partition_point(sections_.begin(), sections_.end(),
                                 [y](const Section& s) { return s.bottom() <= y; });
  return static_cast<long>(it - sections_.begin());
}

// ---- Cells ----

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reusePool_.find(identifier);
  if (it == reusePool_.end() || it->second.empty()) return nullptr;
  // The cell leaves the pool here, so it cannot be handed out twice. It returns through recycle()
  // once its row is gone.
  UITableViewCellPtr cell = std::move(it->second.back());
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                  const NSIndexPath& indexPath) {
  (void)indexPath;
  // Tries the pool, then the registered factory, then a plain default cell, so unlike the overload
  // above this one does not return null. A factory that gives null falls through to the default
  // cell as well.
  if (UITableViewCellPtr cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  auto factory = factories_.find(identifier);
  if (factory != factories_.end()) {
    if (UITableViewCellPtr cell = factory->second()) return cell;
  }
  qlog("UITableView: no cell registered for the reuse identifier \"" + identifier + "\"");
  return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
}

void UITableView::registerCellFactory(std::function<UITableViewCellPtr()> factory,
                                      const std::string& identifier) {
  if (factory) {
    factories_[identifier] = std::move(factory);
  } else {
    // An empty function removes the registration. Cells already pooled under the identifier stay
    // there and can still be dequeued.
    factories_.erase(identifier);
  }
}

void UITableView::recycle(const UITableViewCellPtr& cell) {
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  // A cell without an identifier could not be asked for again, so it is not pooled and goes away
  // with its last owner.
  if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

UITableViewCellPtr UITableView::makeCell(const NSIndexPath& indexPath) {
  auto source = dataSource();
  UITableViewCellPtr cell = source ? source->tableViewCellForRowAtIndexPath(*this, indexPath) : nullptr;
  if (!cell) {
    qlog("UITableView: the data source gave no cell for row " + indexPath.description());
    // An empty cell stands in for the missing one, so tile() can use the result without a null
    // check.
    cell = std::make_shared<UITableViewCell>();
  }
  prepareCellForDisplay(*cell, indexPath);
  return cell;
}

void UITableView::prepareCellForDisplay(UITableViewCell& cell, const NSIndexPath& indexPath) {
  std::weak_ptr<Object> weakTable = weak_from_this();
  // The raw pointer serves only for comparison in indexPathForCell(). A shared pointer here would
  // make the cell own a closure that owns the cell. Once the cell is no longer shown, the lookup
  // finds no row and the action does nothing.
  UITableViewCell* raw = &cell;
  // The row's actions find the row again when they run: rows move with updates.
  auto rowAction = [weakTable, raw](void (UITableView::*member)(const NSIndexPath&)) {
    return [weakTable, raw, member] {
      auto table = std::static_pointer_cast<UITableView>(weakTable.lock());
      if (!table) return;
      if (auto ip = table->indexPathForCell(raw)) (table.get()->*member)(*ip);
    };
  };
  // A reused cell still carries the state of its earlier row, so selection, editing style and
  // control are set anew, without animation because the cell is not on display yet.
  cell.setSelected(selected_ == indexPath, false);
  const bool editable = editing_ && canEdit(indexPath);
  cell.setEditingStyle(editable ? editingStyleFor(indexPath) : UITableViewCellEditingStyle::None);
  cell.setEditingControlAction(rowAction(&UITableView::editingControlTapped));
  if (cell.isEditing() != editable) {
    cell.setEditing(editable, false);
  } else {
    // The editing state is the same as before, but the style just set may differ from that of the
    // cell's earlier row, so the control is refreshed by itself.
    cell.updateEditingControl();
  }
  if (auto button = std::dynamic_pointer_cast<UIButton>(cell.accessoryMark_)) {
    // Targets from an earlier use of the cell go first. Otherwise each reuse would add another,
    // and a single tap would be reported several times.
    button->removeTarget(nullptr, "", UIControlEventTouchUpInside);
    auto tapped = rowAction(&UITableView::accessoryTapped);
    button->addTarget(TargetAction([tapped](const ObjectPtr&) { tapped(); }),
                      UIControlEventTouchUpInside);
  }
  // A row can scroll away with its delete button open and come back in another cell; the button is
  // then opened again there.
  if (swipeRow_ == indexPath && !cell.showingDeleteConfirmation()) showDeleteButton(cell, indexPath);
}

void UITableView::accessoryTapped(const NSIndexPath& indexPath) {
  if (auto d = delegate()) d->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, indexPath);
}

// Shows the button but does not record the row. Callers set swipeRow_ first, since that is how
// endSwipeToDelete() and commitEditing() find the button to hide.
void UITableView::showDeleteButton(UITableViewCell& cell, const NSIndexPath& indexPath) {
  auto d = delegate();
  const std::string title =
      d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : platformText(PlatformText::Delete);
  std::weak_ptr<Object> weakTable = weak_from_this();
  UITableViewCell* raw = &cell;
  cell.showDeleteConfirmation(title, [weakTable, raw] {
    auto table = std::static_pointer_cast<UITableView>(weakTable.lock());
    if (!table) return;
    if (auto ip = table->indexPathForCell(raw)) {
      table->commitEditing(UITableViewCellEditingStyle::Delete, *ip);
    }
  });
}

// Works from the cached offsets in three steps: collect the rows that meet the visible band, give
// back and fetch cells, then place headers and footers. A row that stays on screen keeps its cell
// and only gets its frame again, so the method can run at each scroll step.
void UITableView::tile() {
  // The data source and delegate are called from inside this method and may scroll the table or
  // lay it out; tiling_ turns such nested calls away. While a reload is pending the cached offsets
  // are out of date, so nothing is placed.
  if (tiling_ || needsReload_) return;
  tiling_ = true;
  const CGRect b = bounds();
  // The origin of the bounds is the scroll offset, so y0 and y1 are content coordinates like the
  // section offsets.
  const double y0 = b.origin.y, y1 = y0 + b.size.height;
  if (backgroundView_) backgroundView_->setFrame(b);

  // The rows and sections on screen.
  std::vector<NSIndexPath> wanted;
  std::set<long> onScreenSections;
  const long count = static_cast<long>(sections_.size());
  if (b.size.height > 0) {
    for (long s = sectionAtY(y0); s < count && sections_[static_cast<size_t>(s)].top < y1; ++s) {
      onScreenSections.insert(s);
      const Section& sec = sections_[static_cast<size_t>(s)];
      const double rel0 = y0 - sec.rowsTop(), rel1 = y1 - sec.rowsTop();
      // Finds the row that holds the band's top edge. With offsets 0, 44, 104, 148 and rel0 = 50,
      // upper_bound stops at 104, index 2, and one less gives row 1, which spans 44 to 104.
      long r = static_cast<long>(std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), rel0) -
                                 sec.rowTops.begin()) - 1;
      // When the band starts above the rows, for example within the header, rel0 is negative and
      // the search gives -1, hence the start at 0.
      for (r = std::max(0L, r); r < sec.rows && sec.rowTops[static_cast<size_t>(r)] < rel1; ++r) {
        if (sec.rowTops[static_cast<size_t>(r) + 1] > rel0) {
          wanted.push_back(NSIndexPath::indexPathForRow(r, s));
        }
      }
    }
  }

  // Rows that left give their cells back; rows that came get theirs.
  for (auto it = visible_.begin(); it != visible_.end();) {
    // The rows in wanted were added section by section and row by row, so they are sorted as
    // binary_search requires. Cells are given back before new ones are made, so one pass can move
    // a cell from a leaving row to an arriving one.
    if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
      recycle(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // Cells go just above the background view, or to the very bottom without one. That keeps them
  // below the headers and footers, which addSubview() puts on top.
  const long cellIndex = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
  auto d = delegate();
  for (const NSIndexPath& ip : wanted) {
    const Section& sec = sections_[static_cast<size_t>(ip.section())];
    const size_t r = static_cast<size_t>(ip.row());
    const CGRect frame = CGRectMake(0, sec.rowsTop() + sec.rowTops[r], b.size.width,
                                    sec.rowTops[r + 1] - sec.rowTops[r]);
    auto it = visible_.find(ip);
    if (it != visible_.end()) {
      it->second->setFrame(frame);
      continue;
    }
    UITableViewCellPtr cell = makeCell(ip);
    // The data source may have reloaded or scrolled the table meanwhile.
    if (needsReload_ || visible_.count(ip)) continue;
    // The frame comes before the layout so the cell is laid out at its final size, and the
    // delegate sees it before it joins the table. Until visible_ has it, cellForRowAtIndexPath()
    // does not find this cell.
    cell->setFrame(frame);
    cell->layoutIfNeeded();
    if (d) d->tableViewWillDisplayCell(*this, *cell, ip);
    insertSubviewAtIndex(cell, cellIndex);
    visible_[ip] = cell;
    if (fadeIn_.count(ip)) {
      cell->setAlpha(0);
      UIView::animateWithDuration(kRowAnimationDuration, [cell] { cell->setAlpha(1); });
    }
  }
  // Cleared even for rows that were not on screen; otherwise a row inserted out of sight would
  // fade in much later, when it is scrolled to.
  fadeIn_.clear();

  // Section headers (pinned to the top in a plain table) and footers.
  const double pinTop = y0 + contentInset().top;
  for (auto it = shownHeaders_.begin(); it != shownHeaders_.end();) {
    if (!onScreenSections.count(it->first)) {
      it->second->removeFromSuperview();
      it = shownHeaders_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = shownFooters_.begin(); it != shownFooters_.end();) {
    if (!onScreenSections.count(it->first)) {
      it->second->removeFromSuperview();
      it = shownFooters_.erase(it);
    } else {
      ++it;
    }
  }
  for (long s : onScreenSections) {
    const Section& sec = sections_[static_cast<size_t>(s)];
    double headerY = sec.top;
    if (style_ == UITableViewStyle::Plain) {
      // Take a section at top 0 with a header of 28 and rows ending at 500. At pinTop 200 the
      // header sits at 200; at pinTop 490 it is held at 472, so the end of the section pushes it
      // out. The outer max keeps it from rising above its own section when the content is pulled
      // down.
      headerY = std::max(headerY, std::min(pinTop, sec.rowsBottom() - sec.headerHeight));
    }
    const CGRect header = CGRectMake(0, headerY, b.size.width, sec.headerHeight);
    const CGRect footer = CGRectMake(0, sec.rowsBottom(), b.size.width, sec.footerHeight);
    // A section on screen can still have its header or footer out of sight, so each is tested
    // against the band by itself.
    placeSupplementary(s, true, header, header.origin.y < y1 && CGRectGetMaxY(header) > y0);
    placeSupplementary(s, false, footer, footer.origin.y < y1 && CGRectGetMaxY(footer) > y0);
  }
  tiling_ = false;
}

void UITableView::placeSupplementary(long section, bool header, const CGRect& frame,
                                     bool onScreen) {
  auto& shown = header ? shownHeaders_ : shownFooters_;
  auto it = shown.find(section);
  // A height of zero also takes the view away, so a delegate can hide a header by giving it no
  // height.
  if (!onScreen || frame.size.height <= 0) {
    if (it != shown.end()) {
      it->second->removeFromSuperview();
      shown.erase(it);
    }
    return;
  }
  // A view already shown is used again, so a title does not get a new label view at each scroll
  // step.
  UIViewPtr view = it != shown.end() ? it->second : nullptr;
  if (!view) {
    const Section& sec = sections_[static_cast<size_t>(section)];
    view = header ? sec.headerView : sec.footerView;
    const auto& title = header ? sec.headerTitle : sec.footerTitle;
    // A view from the delegate comes before a title; the title is used only without one.
    if (!view && title) {
      auto titled = std::make_shared<UITableViewHeaderFooterView>();
      titled->textLabel()->setText(*title);
      view = titled;
    }
    if (!view) return;
    shown[section] = view;
  }
  view->setFrame(frame);
  if (view->superview() != this) addSubview(view);
}

// The shown views are kept by section number. After a reload or an update a number may mean
// another section, so the old views must go before tile() looks them up.
void UITableView::removeShownSupplementaries() {
  for (auto& [s, view] : shownHeaders_) view->removeFromSuperview();
  for (auto& [s, view] : shownFooters_) view->removeFromSuperview();
  shownHeaders_.clear();
  shownFooters_.clear();
}

// visible_ is a map ordered by index path, so the cells come in table order, from top to bottom.
std::vector<UITableViewCellPtr> UITableView::visibleCells() {
  ensureLoaded();
  std::vector<UITableViewCellPtr> cells;
  cells.reserve(visible_.size());
  for (const auto& [ip, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
  ensureLoaded();
  std::vector<NSIndexPath> paths;
  paths.reserve(visible_.size());
  for (const auto& [ip, cell] : visible_) paths.push_back(ip);
  return paths;
}

// Gives null for a row that exists but is off screen, not just for a row that does not exist, so
// callers check the result.
UITableViewCellPtr UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
  ensureLoaded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

// Compares addresses without reading through the pointer and without loading the table. A cell
// that has left the screen gives no path.
std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
  for (const auto& [ip, shown] : visible_) {
    if (shown.get() == cell) return ip;
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
  ensureLoaded();
  const long s = sectionAtY(point.y);
  if (s >= static_cast<long>(sections_.size())) return std::nullopt;
  const Section& sec = sections_[static_cast<size_t>(s)];
  const double rel = point.y - sec.rowsTop();
  // Points over a header or footer belong to no row. Between rows the boundary counts for the
  // lower one: with offsets 0, 44, 104, a rel of 44 gives row 1.
  if (rel < 0 || rel >= sec.rowTops.back()) return std::nullopt;
  const long r = static_cast<long>(std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), rel) -
                                   sec.rowTops.begin()) - 1;
  return NSIndexPath::indexPathForRow(r, s);
}

std::vector<NSIndexPath> UITableView::indexPathsForRowsInRect(const CGRect& rect) {
  ensureLoaded();
  std::vector<NSIndexPath> paths;
  // A rectangle may have a negative height; standardizing makes y0 the upper edge. Only the
  // vertical extent counts, and rows off screen are included.
  const CGRect r = CGRectStandardize(rect);
  const double y0 = r.origin.y, y1 = y0 + r.size.height;
  for (long s = sectionAtY(y0); s < static_cast<long>(sections_.size()); ++s) {
    const Section& sec = sections_[static_cast<size_t>(s)];
    if (sec.top >= y1) break;
    for (long row = 0; row < sec.rows; ++row) {
      const double top = sec.rowsTop() + sec.rowTops[static_cast<size_t>(row)];
      const double bottom = sec.rowsTop() + sec.rowTops[static_cast<size_t>(row) + 1];
      if (top >= y1) break;
      // Rows that merely touch the edge are left out: with rows at 0-44, 44-104 and 104-148, a
      // rectangle from 44 to 104 gives only the middle one.
      if (bottom > y0) paths.push_back(NSIndexPath::indexPathForRow(row, s));
    }
  }
  return paths;
}

UIViewPtr UITableView::headerViewForSection(long section) {
  ensureLoaded();
  auto it = shownHeaders_.find(section);
  return it == shownHeaders_.end() ? nullptr : it->second;
}

UIViewPtr UITableView::footerViewForSection(long section) {
  ensureLoaded();
  auto it = shownFooters_.find(section);
  return it == shownFooters_.end() ? nullptr : it->second;
}

// ---- Geometry ----

CGRect UITableView::rectForSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const Section& sec = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, sec.top, bounds().size.width, sec.bottom() - sec.top);
}

CGRect UITableView::rectForHeaderInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const Section& sec = sections_[static_cast<size_t>(section)];
  // This is the header's place in the content; a header pinned by tile() may be shown lower than
  // this.
  return CGRectMake(0, sec.top, bounds().size.width, sec.headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const Section& sec = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, sec.rowsBottom(), bounds().size.width, sec.footerHeight);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath)) return CGRectZero;
  const Section& sec = sections_[static_cast<size_t>(indexPath.section())];
  const size_t r = static_cast<size_t>(indexPath.row());
  return CGRectMake(0, sec.rowsTop() + sec.rowTops[r], bounds().size.width,
                    sec.rowTops[r + 1] - sec.rowTops[r]);
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath,
                                         UITableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!isValid(indexPath)) {
    qlog("UITableView: cannot scroll to row " + indexPath.description() + ", which does not exist");
    return;
  }
  const CGRect row = rectForRowAtIndexPath(indexPath);
  const UIEdgeInsets inset = contentInset();
  const CGPoint offset = contentOffset();
  const double visible = bounds().size.height - inset.top - inset.bottom;
  // In a plain table the pinned header would cover a row placed at the very top, so its height is
  // kept free above the row.
  const double pinned = style_ == UITableViewStyle::Plain
                            ? sections_[static_cast<size_t>(indexPath.section())].headerHeight
                            : 0;
  // None scrolls as little as needed, and not at all when the row is fully visible. In a plain
  // table with a header of 28, no insets and offset 300, a row at 310 counts as hidden because 310
  // - 28 = 282 is less than 300; it is then aligned to the top at offset 282.
  if (position == UITableViewScrollPosition::None) {
    if (row.origin.y - pinned < offset.y + inset.top) {
      position = UITableViewScrollPosition::Top;
    } else if (CGRectGetMaxY(row) > offset.y + inset.top + visible) {
      position = UITableViewScrollPosition::Bottom;
    } else {
      return;
    }
  }
  double y = offset.y;
  // The top inset is subtracted because the visible area starts that far below the offset. For
  // Bottom, a row ending at 900 with 400 visible and a top inset of 64 gives 436, which shows 500
  // to 900.
  switch (position) {
    case UITableViewScrollPosition::Top: y = row.origin.y - pinned - inset.top; break;
    case UITableViewScrollPosition::Middle: y = CGRectGetMidY(row) - visible / 2 - inset.top; break;
    case UITableViewScrollPosition::Bottom: y = CGRectGetMaxY(row) - visible - inset.top; break;
    case UITableViewScrollPosition::None: break;
  }
  // Near the ends of the content the wanted offset may lie outside the scroll range, so the row
  // then does not reach the asked position.
  setContentOffset(clampedContentOffset({offset.x, y}), animated);
}

// ---- Selection ----

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                                       UITableViewScrollPosition position) {
  ensureLoaded();
  // A path that does not exist counts as none, so it clears the current selection.
  if (indexPath && !isValid(*indexPath)) indexPath.reset();
  if (selected_ && selected_ != indexPath) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
  }
  // Recorded even when the row has no cell now; prepareCellForDisplay() marks the cell as selected
  // when the row appears. The delegate is not told of a selection made this way.
  selected_ = indexPath;
  if (!indexPath) return;
  if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, animated);
  if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
  if (selected_ == indexPath) selected_.reset();
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

// The way of a tap, which asks and tells the delegate in this order: will select, will deselect,
// did deselect, did select. selectRowAtIndexPath() makes none of these calls.
void UITableView::selectRowByUser(const NSIndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  // A tap while a delete button shows only hides it.
  if (swipeRow_) {
    endSwipeToDelete();
    return;
  }
  if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_) return;
  auto d = delegate();
  std::optional<NSIndexPath> target = d ? d->tableViewWillSelectRowAtIndexPath(*this, indexPath)
                                        : std::optional<NSIndexPath>(indexPath);
  // The delegate may refuse, or name another row, which therefore has to be checked again.
  if (!target || !isValid(*target)) return;
  // Skipped when the target is already selected; the did-select call below is still made, so each
  // tap on the same row is reported.
  if (selected_ && *selected_ != *target) {
    const NSIndexPath old = *selected_;
    std::optional<NSIndexPath> leaving =
        d ? d->tableViewWillDeselectRowAtIndexPath(*this, old) : std::optional<NSIndexPath>(old);
    if (leaving) {
      deselectRowAtIndexPath(*leaving, false);
      if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *leaving);
    }
  }
  // Set before the delegate is told, so that a delegate which deselects the row from its callback
  // has the last word.
  selected_ = *target;
  if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true, false);
  if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// ---- Editing ----

bool UITableView::canEdit(const NSIndexPath& indexPath) {
  auto source = dataSource();
  return source && source->tableViewCanEditRowAtIndexPath(*this, indexPath);
}

// Without a delegate an editable row offers deletion.
UITableViewCellEditingStyle UITableView::editingStyleFor(const NSIndexPath& indexPath) {
  auto d = delegate();
  return d ? d->tableViewEditingStyleForRowAtIndexPath(*this, indexPath)
           : UITableViewCellEditingStyle::Delete;
}

void UITableView::setEditing(bool editing, bool animated) {
  ensureLoaded();
  // An open delete button closes even when the editing mode does not change.
  endSwipeToDelete();
  if (editing == editing_) return;
  editing_ = editing;
  // Only cells on screen are switched here; others get their state from prepareCellForDisplay()
  // when they come into view.
  for (auto& [ip, cell] : visible_) {
    const bool editable = editing && canEdit(ip);
    cell->setEditingStyle(editable ? editingStyleFor(ip) : UITableViewCellEditingStyle::None);
    cell->setEditing(editable, animated);
  }
}

// An insert control commits at once, while a delete control first opens the confirmation button,
// which then does the commit.
void UITableView::editingControlTapped(const NSIndexPath& indexPath) {
  if (!editing_) return;
  const UITableViewCellEditingStyle style = editingStyleFor(indexPath);
  if (style == UITableViewCellEditingStyle::Insert) {
    commitEditing(style, indexPath);
    return;
  }
  if (style != UITableViewCellEditingStyle::Delete) return;
  // A second tap on the same control closes the button again.
  if (swipeRow_ == indexPath) {
    endSwipeToDelete();
    return;
  }
  endSwipeToDelete();
  swipeRow_ = indexPath;
  // Tells this button from one opened by a swipe. Only a swipe sends the delegate's will-begin and
  // did-end editing calls, so the two stay paired.
  swipeFromEditing_ = true;
  if (auto cell = cellForRowAtIndexPath(indexPath)) showDeleteButton(*cell, indexPath);
}

// Gives true when the row's delete button is open afterwards, also when it was open before. It
// refuses in editing mode, where the row has its own control, and when the data source does not
// handle commits, as the button would then do nothing.
bool UITableView::swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath) || editing_) return false;
  auto source = dataSource();
  if (!source || !source->respondsToCommitEditingStyle() || !canEdit(indexPath)) return false;
  if (editingStyleFor(indexPath) != UITableViewCellEditingStyle::Delete) return false;
  if (swipeRow_ == indexPath) return true;
  // Closes the button of another row first, so the delegate hears the end of that row's editing
  // before the start of this one.
  endSwipeToDelete();
  if (auto d = delegate()) d->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
  swipeRow_ = indexPath;
  swipeFromEditing_ = false;
  if (auto cell = cellForRowAtIndexPath(indexPath)) showDeleteButton(*cell, indexPath);
  return true;
}

void UITableView::endSwipeToDelete() {
  if (!swipeRow_) return;
  const NSIndexPath ip = *swipeRow_;
  const bool fromSwipe = !swipeFromEditing_;
  // Reset before the delegate is called, so a callback that ends the swipe again finds nothing to
  // do and no second did-end call is sent.
  swipeRow_.reset();
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->hideDeleteConfirmation();
  if (fromSwipe) {
    if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(*this, ip);
  }
}

void UITableView::commitEditing(UITableViewCellEditingStyle style, const NSIndexPath& indexPath) {
  // Read before the commit: the data source may reload or update the table from it, which can
  // clear swipeRow_.
  const bool fromSwipe = swipeRow_ && !swipeFromEditing_;
  // Holds the table for the length of the method, since the data source may drop the last other
  // reference during the commit.
  auto keepAlive = weak_from_this().lock();
  if (auto source = dataSource(); source && source->respondsToCommitEditingStyle()) {
    source->tableViewCommitEditingStyle(*this, style, indexPath);
  }
  // The delete button goes, whether or not its row went with the commit.
  if (swipeRow_) {
    if (auto it = visible_.find(*swipeRow_); it != visible_.end()) it->second->hideDeleteConfirmation();
    swipeRow_.reset();
  }
  // The delegate gets the path as it was before the commit; that row may be gone by now or be a
  // different one.
  if (fromSwipe) {
    if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(*this, indexPath);
  }
}

// ---- Updates ----

void UITableView::beginUpdates() { ++updateDepth_; }

void UITableView::endUpdates() {
  // An endUpdates() without a matching begin is ignored. Nested batches are applied together when
  // the outermost one ends.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) applyUpdates();
}

// The insert, delete and reload calls end here. Outside a batch the change is applied at once, so
// the data source must already give its new counts. Inside one, the last animation other than None
// holds for the whole batch.
void UITableView::noteAnimation(UITableViewRowAnimation animation) {
  if (animates(animation)) pending_.animation = animation;
  if (updateDepth_ == 0) applyUpdates();
}

// Inserted indexes count in the table after the change; deleted and reloaded ones count in the
// table before it. The same holds for the row calls below.
void UITableView::insertSections(const std::set<long>& sections, UITableViewRowAnimation animation) {
  pending_.insertedSections.insert(sections.begin(), sections.end());
  noteAnimation(animation);
}

void UITableView::deleteSections(const std::set<long>& sections, UITableViewRowAnimation animation) {
  pending_.deletedSections.insert(sections.begin(), sections.end());
  noteAnimation(animation);
}

void UITableView::reloadSections(const std::set<long>& sections, UITableViewRowAnimation animation) {
  pending_.reloadedSections.insert(sections.begin(), sections.end());
  noteAnimation(animation);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation animation) {
  pending_.insertedRows.insert(indexPaths.begin(), indexPaths.end());
  noteAnimation(animation);
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation animation) {
  pending_.deletedRows.insert(indexPaths.begin(), indexPaths.end());
  noteAnimation(animation);
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation animation) {
  pending_.reloadedRows.insert(indexPaths.begin(), indexPaths.end());
  noteAnimation(animation);
}

// Compares the cached structure with the data source's new counts and carries cells, selection and
// an open delete button over to their new rows. When the counts do not agree with the noted
// changes it logs that and reloads, which drops the selection.
void UITableView::applyUpdates() {
  // The batch is taken out first, so changes noted while the data source is being asked start a
  // fresh one.
  PendingUpdates u = std::move(pending_);
  pending_ = PendingUpdates{};
  if (needsReload_) {
    // Never read: reading now gives the data as it is after the change.
    ensureLoaded();
    return;
  }
  auto source = dataSource();
  if (!source) {
    reloadData();
    return;
  }
  const long oldCount = static_cast<long>(sections_.size());
  const long newCount = std::max(0L, source->numberOfSectionsInTableView(*this));
  auto sectionMap = mapIndices(oldCount, u.deletedSections, u.insertedSections, newCount);
  std::vector<std::vector<long>> rowMaps(static_cast<size_t>(oldCount));
  bool valid = sectionMap.has_value();
  for (long s = 0; valid && s < oldCount; ++s) {
    const long to = (*sectionMap)[static_cast<size_t>(s)];
    // A deleted section leaves its row map empty, and remap() finds no new place for its rows.
    if (to < 0) continue;
    const long oldRows = sections_[static_cast<size_t>(s)].rows;
    const long newRows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, to));
    if (u.reloadedSections.count(s)) {
      // The rows of a reloaded section all count as gone, so their cells are made anew and its old
      // and new row counts need not agree.
      rowMaps[static_cast<size_t>(s)].assign(static_cast<size_t>(oldRows), -1);
      continue;
    }
    // Deleted rows are matched by the old section number and inserted rows by the new one. If a
    // section is inserted at 0, old section 0 becomes 1, and a row added to it is named with
    // section 1.
    std::set<long> deleted, inserted;
    for (const NSIndexPath& ip : u.deletedRows) {
      if (ip.section() == s) deleted.insert(ip.row());
    }
    for (const NSIndexPath& ip : u.insertedRows) {
      if (ip.section() == to) inserted.insert(ip.row());
    }
    auto rows = mapIndices(oldRows, deleted, inserted, newRows);
    if (!rows) {
      valid = false;
      qlog("UITableView: section " + std::to_string(s) + " had " + std::to_string(oldRows) +
           " rows; with " + std::to_string(deleted.size()) + " deleted and " +
           std::to_string(inserted.size()) + " inserted the data source's " +
           std::to_string(newRows) + " do not agree; reloading the table");
      break;
    }
    rowMaps[static_cast<size_t>(s)] = std::move(*rows);
  }
  if (!sectionMap) {
    qlog("UITableView: the table had " + std::to_string(oldCount) + " sections; with " +
         std::to_string(u.deletedSections.size()) + " deleted and " +
         std::to_string(u.insertedSections.size()) + " inserted the data source's " +
         std::to_string(newCount) + " do not agree; reloading the table");
  }
  if (!valid) {
    reloadData();
    return;
  }

  // Gives the new place of an old row, or nothing when the row, its section or the section's
  // content was replaced. It relies on the maps alone, so it still works after readStructure() has
  // replaced sections_.
  auto remap = [&](const NSIndexPath& ip) -> std::optional<NSIndexPath> {
    if (ip.section() < 0 || ip.section() >= oldCount) return std::nullopt;
    const long s = (*sectionMap)[static_cast<size_t>(ip.section())];
    const auto& rows = rowMaps[static_cast<size_t>(ip.section())];
    if (s < 0 || ip.row() < 0 || ip.row() >= static_cast<long>(rows.size())) return std::nullopt;
    const long r = rows[static_cast<size_t>(ip.row())];
    if (r < 0) return std::nullopt;
    return NSIndexPath::indexPathForRow(r, s);
  };

  // Built as a new map because moving entries in place would overwrite neighbours: an insert may
  // send row 2 to 3 while old row 3 is still there.
  std::map<NSIndexPath, UITableViewCellPtr> kept;
  std::vector<UITableViewCellPtr> gone;
  for (auto& [ip, cell] : visible_) {
    auto to = remap(ip);
    // A reloaded row keeps its place but not its cell, so tile() asks the data source for a new
    // one.
    if (to && !u.reloadedRows.count(ip)) {
      kept[*to] = cell;
    } else {
      gone.push_back(cell);
    }
  }
  visible_ = std::move(kept);
  // A selected row that was deleted just stops being selected, without a call to the delegate. One
  // that was reloaded by itself stays selected.
  if (selected_) selected_ = remap(*selected_);
  if (swipeRow_) swipeRow_ = remap(*swipeRow_);
  // A touch under way is forgotten, since its row may have moved from under the finger; lifting it
  // then selects nothing.
  touchedRow_.reset();
  removeShownSupplementaries();

  // The old row counts were needed for the maps above, so the structure is replaced only now. The
  // fade-in below already uses the new counts.
  readStructure();
  updateContentSize();

  const bool animated = animates(u.animation);
  if (animated) {
    for (const NSIndexPath& ip : u.insertedRows) fadeIn_.insert(ip);
    // Reloaded rows are named by their old place and must be mapped; inserted rows already carry
    // their new one.
    for (const NSIndexPath& ip : u.reloadedRows) {
      if (auto to = remap(ip)) fadeIn_.insert(*to);
    }
    for (long s : u.insertedSections) {
      for (long r = 0; s < static_cast<long>(sections_.size()) &&
                       r < sections_[static_cast<size_t>(s)].rows; ++r) {
        fadeIn_.insert(NSIndexPath::indexPathForRow(r, s));
      }
    }
  }
  std::weak_ptr<Object> weakTable = weak_from_this();
  for (const UITableViewCellPtr& cell : gone) {
    // A cell that fades is in neither visible_ nor the pool, so tile() below cannot give it to
    // another row before it has finished.
    if (!animated || cell->superview() != this) {
      recycle(cell);
      continue;
    }
    // Fades out where it was, then goes to the pool.
    UIView::animateWithDuration(
        kRowAnimationDuration, [cell] { cell->setAlpha(0); },
        [weakTable, cell](bool) {
          // The cell goes back to be used again and would otherwise turn up invisible in its next
          // row.
          cell->setAlpha(1);
          if (auto table = std::static_pointer_cast<UITableView>(weakTable.lock())) {
            table->recycle(cell);
          } else {
            cell->removeFromSuperview();
          }
        });
  }
  // Moves the kept cells to their new frames and fetches cells for the rows that have none.
  tile();
}

// ---- Touches ----

std::optional<NSIndexPath> UITableView::rowAtTouch(const std::vector<UITouchPtr>& touches) {
  if (touches.empty()) return std::nullopt;
  return indexPathForRowAtPoint(touches.front()->locationInView(this));
}

void UITableView::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  touchedRow_ = rowAtTouch(touches);
  // With a delete button open the row is not highlighted, but touchedRow_ stays set so that the
  // end of the touch reaches selectRowByUser(), which closes the button.
  if (!touchedRow_ || swipeRow_) return;
  if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_) return;
  if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(true, false);
}

void UITableView::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  // Leaving the row ends the touch for good: sliding back neither highlights nor selects it.
  if (!touchedRow_ || rowAtTouch(touches) == touchedRow_) return;
  if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false, false);
  touchedRow_.reset();
}

void UITableView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  if (!touchedRow_) return;
  // Copied and reset before the selection, because the delegate called from there may reload the
  // table and change the touch state.
  const NSIndexPath row = *touchedRow_;
  touchedRow_.reset();
  if (auto cell = cellForRowAtIndexPath(row)) cell->setHighlighted(false, false);
  if (rowAtTouch(touches) == row) selectRowByUser(row);
}

void UITableView::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)touches;
  (void)event;
  if (!touchedRow_) return;
  if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false, false);
  touchedRow_.reset();
}

// ---- Layout ----

void UITableView::contentOffsetDidChange() {
  ensureLoaded();
  tile();
}

void UITableView::boundsSizeDidChange(CGSize oldSize) {
  UIScrollView::boundsSizeDidChange(oldSize);
  if (needsReload_) return;
  // A new width changes the frames of cells, table header and footer, but the heights stay as
  // cached: the delegate is not asked for them again here. A change of height alone just shows
  // more or fewer rows.
  if (bounds().size.width != oldSize.width) {
    updateContentSize();
    for (auto& [ip, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(ip));
  }
  tile();
}

// The place where a reload marked by the setters normally happens, once for all of them.
void UITableView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  ensureLoaded();
  tile();
}

void UITableView::dumpAttributes(std::vector<std::string>& out) const {
  UIScrollView::dumpAttributes(out);
  if (style_ == UITableViewStyle::Grouped) out.push_back("grouped");
  if (editing_) out.push_back("editing");
}

}  // namespace qimu
