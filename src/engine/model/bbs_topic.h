#pragma once
// BBSTopic: a board of the forum: title, description, the address of its topic list, the
// favourite mark, its id, its sub-boards and thread types, and the id and short name of the
// section (area) it belongs to.
//
// A board owns its sub-board records: setting a list makes its records point back to this
// board (weakly) and releases the old records' back reference; copying a board, or updating
// it from another (updata), gives it copies of the other's records.
//
// Identity (isEqual): boards of different kinds (boardKind()) are never equal. When both have
// a non-empty id they are equal exactly when their ids and section ids match (a missing
// section id counts as empty; a kind may compare ids alone: comparesSection()). When either lacks
// an id, a board with an id never equals one without; without ids on both sides, equal non-empty
// links, else equal names. (Many boards of the site share one list endpoint, so a link can never
// tell two boards with ids apart.)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_topic_sub.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSTopic : public Object, public Coding {
 public:
  // Factories, each making a board of the requested class.
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValue(OptString name, OptString link, OptString index,
                                          bool favor, OptString sectionid, OptString sectionDes) {
    auto topic = std::make_shared<T>();
    topic->name = std::move(name);
    topic->link = std::move(link);
    topic->index = std::move(index);
    topic->favor = favor;
    topic->sectionid = std::move(sectionid);
    topic->sectionDes = std::move(sectionDes);
    return topic;
  }
  // Section id and name nothing.
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValue(OptString name, OptString link, OptString index,
                                          bool favor) {
    return initWithValue<T>(std::move(name), std::move(link), std::move(index), favor, std::nullopt,
                            std::nullopt);
  }
  // Not a favourite.
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValue(OptString name, OptString link, OptString index) {
    return initWithValue<T>(std::move(name), std::move(link), std::move(index), false);
  }
  // Id "".
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValueLink(OptString name, OptString link) {
    return initWithValue<T>(std::move(name), std::move(link), std::string());
  }
  // Link "".
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValueIndex(OptString name, OptString index) {
    return initWithValue<T>(std::move(name), std::string(), std::move(index));
  }
  // Name, id, section id, section name, link; not a favourite.
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValue(OptString name, OptString index, OptString sectionid,
                                          OptString sectionDes, OptString link) {
    return initWithValue<T>(std::move(name), std::move(link), std::move(index), false,
                            std::move(sectionid), std::move(sectionDes));
  }
  // Link and id "".
  template <class T = BBSTopic>
  static std::shared_ptr<T> initWithValue(OptString name) {
    return initWithValue<T>(std::move(name), std::string(), std::string());
  }

  BBSTopic() = default;
  ~BBSTopic() override;

  OptString name;
  OptString desc;
  OptString link;
  bool favor = false;
  OptString index;
  OptString sectionid;
  OptString sectionDes;

  const std::optional<BBSTopicSubList>& mSections() const { return mSections_; }
  const std::optional<BBSTopicSubList>& threadTypes() const { return threadTypes_; }
  // The back-reference rule: setting the list already held changes nothing; otherwise the
  // old records that point to this board stop doing so and the new ones point to it.
  void setMSections(std::optional<BBSTopicSubList> list);
  void setThreadTypes(std::optional<BBSTopicSubList> list);
  // Sets mBeTopic of every record of the list to `board` (nothing clears it).
  static void updateParant(const std::shared_ptr<BBSTopic>& board, const BBSTopicSubList& list);

  // A new board of the same class with this board's fields and copies of its sub-board
  // records, which point back to the new board.
  virtual std::shared_ptr<BBSTopic> copy() const;
  // Takes id, name, description, link and copies of the other board's sub-board records (nothing
  // when it has none); favor, sectionid and sectionDes stay.
  virtual void updata(const BBSTopic& other);

  // Boards of different kinds are never equal.
  virtual std::string boardKind() const { return "BBSTopic"; }
  // Whether two boards with ids must also share their section id.
  virtual bool comparesSection() const { return true; }

  std::string className() const override { return "BBSTopic"; }
  bool isEqual(const Object& other) const override;
  // "<BBSTopic> name:%@,index:%@,link:%@,desc:%@".
  std::string description() const override;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

 protected:
  // Copies this board's fields (and copies of its records) into `target`.
  void copyInto(const std::shared_ptr<BBSTopic>& target) const;

 private:
  void setList(std::optional<BBSTopicSubList>& slot, std::optional<BBSTopicSubList> list);

  std::optional<BBSTopicSubList> mSections_;
  std::optional<BBSTopicSubList> threadTypes_;
};

using BBSTopicPtr = std::shared_ptr<BBSTopic>;

}  // namespace qimu
