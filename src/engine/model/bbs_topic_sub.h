#pragma once
// BBSTopicSub: a sub-board or a thread type of a board. The board whose list holds it is its
// back reference (mBeTopic), held weakly: the board owns its records, never the reverse.
#include <memory>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSTopic;

class BBSTopicSub : public Object, public Coding {
 public:
  // Factories (of the requested class): name, link, id; a missing link or id is "".
  template <class T = BBSTopicSub>
  static std::shared_ptr<T> initWithValue(OptString name, OptString link, OptString index) {
    auto sub = std::make_shared<T>();
    sub->name = std::move(name);
    sub->link = std::move(link);
    sub->index = std::move(index);
    return sub;
  }
  template <class T = BBSTopicSub>
  static std::shared_ptr<T> initWithValueLink(OptString name, OptString link) {
    return initWithValue<T>(std::move(name), std::move(link), std::string());
  }
  template <class T = BBSTopicSub>
  static std::shared_ptr<T> initWithValueIndex(OptString name, OptString index) {
    return initWithValue<T>(std::move(name), std::string(), std::move(index));
  }
  template <class T = BBSTopicSub>
  static std::shared_ptr<T> initWithValue(OptString name) {
    return initWithValue<T>(std::move(name), std::string(), std::string());
  }

  // The board whose mSections or threadTypes list holds this record (not owned).
  std::weak_ptr<BBSTopic> mBeTopic;
  OptString name;
  OptString link;
  OptString index;
  bool isSelected = false;

  // A record with the same fields, not yet claimed by any board.
  virtual std::shared_ptr<BBSTopicSub> copy() const;

  std::string className() const override { return "BBSTopicSub"; }
  // Equal names, or else equal ids, or else equal links (one equal field suffices; two
  // empty texts are equal, a missing text equals nothing).
  bool isEqual(const Object& other) const override;
  // Keys "name", "link", "index", "isSelected".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

using BBSTopicSubList = std::vector<std::shared_ptr<BBSTopicSub>>;

}  // namespace qimu
