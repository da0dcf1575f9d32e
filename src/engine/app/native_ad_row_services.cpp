/*
 * Builds native-ad table cells through the class registry and reaches their ad interface by
 * casting from the cell.
 */
#include "engine/app/native_ad_row_services.h"

#include "platform/foundation/class_registry.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu {

std::shared_ptr<AdNull> AdNull::AdNULL(long index) {
  auto placeholder = std::make_shared<AdNull>();
  placeholder->setIndex(index);
  return placeholder;
}

std::shared_ptr<UITableViewCell> NativeAdRowServices::makeRow(const CGRect& frame,
                                                              const MGNativeAdItemPtr& info,
                                                              long index) {
  auto cell = std::dynamic_pointer_cast<UITableViewCell>(ClassRegistry::shared().create(kClassName));
  NativeAdRowServices* row = rowOf(cell);
  // Null here means either no cell was created or the cell lacks this interface; row points into
  // cell and must not outlive it.
  if (!row) return nullptr;
  row->initLoadNativeView(frame, info, index);
  return cell;
}

// A null cell is fine: dynamic_cast of a null pointer yields null.
NativeAdRowServices* NativeAdRowServices::rowOf(const std::shared_ptr<UITableViewCell>& cell) {
  return dynamic_cast<NativeAdRowServices*>(cell.get());
}

}  // namespace qimu
