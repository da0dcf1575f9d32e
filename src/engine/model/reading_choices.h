#pragma once
// The user's choices that engine code below the settings reads: the history's length, how page
// requests keep their responses, whether posts load their pictures. The settings
// (engine/app/settings.h) answer them; the engine's context set-up names the shared settings as
// the context's source, so the stores, the page requests and the parsers read the choices
// without knowing the settings.
#include <cstdint>
#include <functional>
#include <memory>

namespace qimu {

class ReadingChoices {
 public:
  virtual ~ReadingChoices() = default;
  // History length option: 0 for 100 entries, 1 for 200, 2 and 3 for 500.
  virtual int32_t historyEntry() const = 0;
  // Response-cache storage mode of page requests: 0 none, 1 for the session, 2 kept.
  virtual int32_t cacheModal() const = 0;
  // Whether the pictures of posts load.
  virtual bool loadImage() const = 0;
};

using ReadingChoicesSource = std::function<std::shared_ptr<const ReadingChoices>()>;
void setReadingChoicesSource(ReadingChoicesSource source);

// The context's choices, from its source; the defaults of new settings (history 0, cache mode
// 0, pictures on) while no source is set or the source answers none.
std::shared_ptr<const ReadingChoices> readingChoices();

}  // namespace qimu
