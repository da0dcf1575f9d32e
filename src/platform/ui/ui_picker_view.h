#pragma once
// A picker: wheels (components) of rows, one row selected in each. Its data source gives the
// number of wheels and rows, its delegate the titles (or views) and sizes, and hears the
// user's choices. selectRow sets a selection without telling the delegate; pickRow is the
// user turning a wheel to a row.
//
// The platform's delegate selectors share their first part ("pickerView:"); here they are
// named after the part that tells them apart.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_view.h"

namespace qimu {

class UIPickerView;

// Held weakly.
class UIPickerViewDataSource {
 public:
  virtual ~UIPickerViewDataSource() = default;
  virtual long numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
  // `pickerView:numberOfRowsInComponent:`.
  virtual long numberOfRowsInComponent(UIPickerView& pickerView, long component) = 0;
};

// Held weakly.
class UIPickerViewDelegate {
 public:
  virtual ~UIPickerViewDelegate() = default;
  // `pickerView:titleForRow:forComponent:`.
  virtual std::optional<std::string> titleForRow(UIPickerView& pickerView, long row,
                                                 long component) {
    (void)pickerView;
    (void)row;
    (void)component;
    return std::nullopt;
  }
  // `pickerView:viewForRow:forComponent:reusingView:`; null: the title is shown.
  virtual UIViewPtr viewForRow(UIPickerView& pickerView, long row, long component,
                               UIViewPtr reusingView) {
    (void)pickerView;
    (void)row;
    (void)component;
    (void)reusingView;
    return nullptr;
  }
  // `pickerView:widthForComponent:`; 0: the width is shared out.
  virtual double widthForComponent(UIPickerView& pickerView, long component) {
    (void)pickerView;
    (void)component;
    return 0;
  }
  // `pickerView:rowHeightForComponent:`.
  virtual double rowHeightForComponent(UIPickerView& pickerView, long component) {
    (void)pickerView;
    (void)component;
    return 32;
  }
  // `pickerView:didSelectRow:inComponent:`.
  virtual void didSelectRow(UIPickerView& pickerView, long row, long component) {
    (void)pickerView;
    (void)row;
    (void)component;
  }
};

class UIPickerView : public UIView {
 public:
  static constexpr double kHeight = 216;

  UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, kHeight)) {}
  explicit UIPickerView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "UIPickerView"; }

  std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<UIPickerViewDataSource> d);
  std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIPickerViewDelegate> d);
  bool showsSelectionIndicator() const { return showsIndicator_; }
  void setShowsSelectionIndicator(bool shows) { showsIndicator_ = shows; }

  // As the data source last answered (asked on first use and at every reload).
  long numberOfComponents();
  long numberOfRowsInComponent(long component);
  void reloadAllComponents();
  void reloadComponent(long component);

  // -1 when the wheel has no rows (or there is no such wheel).
  long selectedRowInComponent(long component);
  // Selects without telling the delegate; out-of-range rows are ignored.
  void selectRow(long row, long component, bool animated = false);
  // The user turns the wheel to the row: it is selected and the delegate hears
  // didSelectRow. False when there is no such row.
  bool pickRow(long row, long component);
  // The title the delegate gives for a row (nullopt when it gives none).
  std::optional<std::string> titleForRow(long row, long component);

  CGSize sizeThatFits(CGSize size) const override { return {size.width, kHeight}; }
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  void load();

  std::weak_ptr<UIPickerViewDataSource> dataSource_;
  std::weak_ptr<UIPickerViewDelegate> delegate_;
  bool showsIndicator_ = false;
  bool loaded_ = false;
  std::vector<long> rows_;      // per component
  std::vector<long> selected_;  // per component
};

}  // namespace qimu
