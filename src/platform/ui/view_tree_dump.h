#pragma once
// A text dump of a view tree, one line a view, each subview indented two spaces below its
// superview, in subview order:
//
//   UIWindow frame={{0, 0}, {320, 568}}
//     UILabel frame={{10, 20}, {100, 21}} text="标题"
//     UIView frame={{0, 0}, {320, 44}} hidden alpha=0.5
//
// After the class and frame come "hidden" (when hidden), "alpha=" (when not 1), "tag="
// (when not 0), "noninteractive" (when touches are off), then the view's own details (text,
// image name, selected and enabled state: UIView::dumpAttributes). Stable for tests.
#include <string>

namespace qimu {

class UIView;

std::string dumpViewTree(const UIView& root);

}  // namespace qimu
