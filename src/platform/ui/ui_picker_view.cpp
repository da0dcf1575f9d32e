/*
 * Caches the data source's answers, the row count and the selected row of each wheel, in two
 * vectors of equal length. Queries and selections go through load(), which asks the source only
 * when the cache is marked stale. numberOfRowsInComponent answers 0 for a wheel that does not
 * exist, so the row checks built on it refuse bad wheels as well as bad rows.
 */
#include "platform/ui/ui_picker_view.h"

#include <algorithm>

namespace qimu {

void UIPickerView::setDataSource(std::weak_ptr<UIPickerViewDataSource> d) {
  dataSource_ = std::move(d);
  // Only marks the cache stale; the new source is asked at the next query. Until then the old
  // counts and selections stay.
  loaded_ = false;
}

void UIPickerView::setDelegate(std::weak_ptr<UIPickerViewDelegate> d) {
  delegate_ = std::move(d);
  setNeedsDisplay();
}

void UIPickerView::load() {
  if (loaded_) return;
  // Set before the source is asked, so a source that queries the picker while answering does not
  // start another load.
  loaded_ = true;
  // Keeps a shared picker alive through the callbacks, even if the source lets go of its last
  // other reference.
  auto self = weak_from_this().lock();
  const auto source = dataSource();
  const long components = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<size_t>(components), 0);
  // Unlike the row counts, selections are kept across a reload and then clamped. Row 7 becomes row
  // 4 when the wheel shrinks to 5 rows, and an empty wheel stores 0.
  selected_.resize(static_cast<size_t>(components), 0);
  for (long c = 0; c < components; ++c) {
    const long rows = std::max(0L, source->numberOfRowsInComponent(*this, c));
    rows_[static_cast<size_t>(c)] = rows;
    auto& sel = selected_[static_cast<size_t>(c)];
    sel = rows == 0 ? 0 : std::clamp(sel, 0L, rows - 1);
  }
  setNeedsDisplay();
}

long UIPickerView::numberOfComponents() {
  load();
  return static_cast<long>(rows_.size());
}

long UIPickerView::numberOfRowsInComponent(long component) {
  load();
  if (component < 0 || component >= static_cast<long>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(component)];
}

void UIPickerView::reloadAllComponents() {
  loaded_ = false;
  load();
}

void UIPickerView::reloadComponent(long component) {
  // Sizes the vectors before one entry is replaced. If the cache was stale, this wheel's rows are
  // asked for twice.
  load();
  auto source = dataSource();
  if (!source || component < 0 || component >= static_cast<long>(rows_.size())) return;
  auto self = weak_from_this().lock();
  const long rows = std::max(0L, source->numberOfRowsInComponent(*this, component));
  rows_[static_cast<size_t>(component)] = rows;
  auto& sel = selected_[static_cast<size_t>(component)];
  sel = rows == 0 ? 0 : std::clamp(sel, 0L, rows - 1);
  setNeedsDisplay();
}

long UIPickerView::selectedRowInComponent(long component) {
  // This call also loads and checks the wheel, so it must come before selected_ is indexed.
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[static_cast<size_t>(component)];
}

void UIPickerView::selectRow(long row, long component, bool animated) {
  (void)animated;
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  selected_[static_cast<size_t>(component)] = row;
  setNeedsDisplay();
}

bool UIPickerView::pickRow(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  auto self = weak_from_this().lock();
  // Stored before the delegate is told, so that it reads the new row if it asks. Picking the row
  // already selected tells it again.
  selected_[static_cast<size_t>(component)] = row;
  setNeedsDisplay();
  if (auto d = delegate()) d->didSelectRow(*this, row, component);
  return true;
}

std::optional<std::string> UIPickerView::titleForRow(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return std::nullopt;
  auto d = delegate();
  if (!d) return std::nullopt;
  auto self = weak_from_this().lock();
  return d->titleForRow(*this, row, component);
}

void UIPickerView::dumpAttributes(std::vector<std::string>& out) const {
  std::string rows = "selected=[";
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (i) rows += ",";
    // This const method cannot load, so it shows the last cached state. Two wheels, the second
    // empty, can read selected=[2,-1].
    rows += std::to_string(rows_[i] == 0 ? -1 : selected_[i]);
  }
  out.push_back(rows + "]");
}

}  // namespace qimu
