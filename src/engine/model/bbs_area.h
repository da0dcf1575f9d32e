#pragma once
// BBSArea: a group of boards (an area of the forum, or a group of the user's favourite boards).
// Areas are equal when their ids are equal; when either has an id and they differ, never;
// without ids, when their names are equal.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_topic.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSArea : public Object, public Coding {
 public:
  // Factories of the requested class.
  template <class T = BBSArea>
  static std::shared_ptr<T> initWithValue(OptString name, OptString index, bool collapse) {
    auto area = std::make_shared<T>();
    area->name = std::move(name);
    area->index = std::move(index);
    area->collapse = collapse;
    return area;
  }
  // Folded.
  template <class T = BBSArea>
  static std::shared_ptr<T> initWithValue(OptString name, OptString index) {
    return initWithValue<T>(std::move(name), std::move(index), true);
  }
  // Id "".
  template <class T = BBSArea>
  static std::shared_ptr<T> initWithValueCollapse(OptString name, bool collapse) {
    return initWithValue<T>(std::move(name), std::string(), collapse);
  }
  // Id "", folded.
  template <class T = BBSArea>
  static std::shared_ptr<T> initWithValue(OptString name) {
    return initWithValue<T>(std::move(name), std::string(), true);
  }

  OptString name;
  OptString index;
  // The area's boards in display order; nothing until set or until addObject creates it.
  std::optional<std::vector<BBSTopicPtr>> list;
  bool collapse = false;
  OptString linker;

  // Whether a board of the list equals `topic`; false for nothing or anything but a board.
  bool containsTopic(const ObjectPtr& topic) const;
  // Appends the board unless an equal one is listed; creates the list when absent. Ignores
  // nothing and anything but a board.
  void addObject(const ObjectPtr& topic);
  // Removes every board equal to `topic`; ignores nothing, anything but a board, and a
  // missing list.
  void removeObject(const ObjectPtr& topic);

  std::string className() const override { return "BBSArea"; }
  bool isEqual(const Object& other) const override;

  // Keys "name", "list", "collapse", "index", "linker".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

using BBSAreaPtr = std::shared_ptr<BBSArea>;

// The group of the site's unions, "联盟" with the index that tells a union from a board.
inline constexpr char kUnionAreaIndex[] = "unionId";
inline constexpr char kUnionAreaName[] = "联盟";
// A new group of the unions.
inline BBSAreaPtr unionArea() {
  return BBSArea::initWithValue(std::string(kUnionAreaName), std::string(kUnionAreaIndex));
}

}  // namespace qimu
