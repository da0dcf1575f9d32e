/*
 * Keeps one source of reading choices per application context, behind a mutex, and asks it anew on
 * every read, so a reader sees whatever the source answers at that moment.
 */
#include "engine/model/reading_choices.h"

#include <mutex>
#include <utility>

#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

struct ReadingChoicesSlot {
  std::mutex mutex;
  ReadingChoicesSource source;
};

class DefaultReadingChoices : public ReadingChoices {
 public:
  int32_t historyEntry() const override { return 0; }
  int32_t cacheModal() const override { return 0; }
  bool loadImage() const override { return true; }
};

}  // namespace

void setReadingChoicesSource(ReadingChoicesSource source) {
  ReadingChoicesSlot& slot = AppContext::current().state<ReadingChoicesSlot>();
  std::lock_guard lock(slot.mutex);
  slot.source = std::move(source);
}

std::shared_ptr<const ReadingChoices> readingChoices() {
  ReadingChoicesSource source;
  {
    ReadingChoicesSlot& slot = AppContext::current().state<ReadingChoicesSlot>();
    std::lock_guard lock(slot.mutex);
    // The source is copied under the lock and called after its release, so a source that itself
    // comes back to these functions does not deadlock.
    source = slot.source;
  }
  std::shared_ptr<const ReadingChoices> choices = source ? source() : nullptr;
  if (choices) return choices;
  // One shared object serves all contexts, as it holds no state.
  static const auto defaults = std::make_shared<const DefaultReadingChoices>();
  return defaults;
}

}  // namespace qimu
