#pragma once
// BBSSelectController: the site's board selector. Listing the user's unions (isUnion), a
// tapped union opens the list of the site's main plates, and the plate chosen there is kept in
// unionInfo (plate name -> plate id) for a union post. Made with the interface file
// "BBSSelectController" for the plate list. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/editors/bbs_base_select_controller.h"

namespace qimu {

class BBSSelectController : public BBSBaseSelectController, public BBSBaseTypeSelectDelegate {
 public:
  static constexpr char kInterfaceFile[] = "BBSSelectController";

  BBSSelectController() = default;
  std::string className() const override { return "BBSSelectController"; }

  // The site's main plates in their order, each one entry plate name -> plate id.
  static std::vector<Value> mainPlates();

  bool isUnion() const { return isUnion_; }
  void setIsUnion(bool isUnion) { isUnion_ = isUnion; }
  const std::optional<Dictionary>& unionInfo() const { return unionInfo_; }
  void setUnionInfo(std::optional<Dictionary> info) { unionInfo_ = std::move(info); }

  bool selectedNeedGotoSubSlectController() override { return isUnion_; }
  // Pushes the plate list, its first row marked.
  void gotoSubSelectController() override;
  // A plate chosen in the plate list.
  void BBSBaseSelectControllerDidSelectedType(BBSBaseSelectController& selector,
                                              const Value& entry, long index) override;

 private:
  bool isUnion_ = false;
  std::optional<Dictionary> unionInfo_;
};

}  // namespace qimu
