/*
 * Asks the class registry at each call for a registered reader and falls back to a local subclass
 * whose one override names the parser class.
 */
#include "app/road/road_reader.h"

#include "platform/foundation/class_registry.h"

namespace qimu {
namespace {

// The framework's reader reading the site's pages.
class SiteParserReader : public ThreadViewController {
 public:
  std::string parserClass() override { return "kivContentParser"; }
};

}  // namespace

std::shared_ptr<ThreadViewController> makeRoadReader() {
  if (auto site = ClassRegistry::shared().createAs<ThreadViewController>(
          "ThreadViewController_iPhone")) {
    return site;
  }
  return std::make_shared<SiteParserReader>();
}

}  // namespace qimu
