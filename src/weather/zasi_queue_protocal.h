#pragma once
// The two protocols of the request queue: what a queued option is asked for its request
// (ZASIQueueProtocal), and what a source of options answers per request kind
// (ZASIOptionURLProtocal). Every method is optional: the defaults answer nothing.
#include <optional>

#include "engine/model/record_coding.h"
#include "platform/net/url.h"

namespace qimu {

class ZASIQueueProtocal {
 public:
  virtual ~ZASIQueueProtocal() = default;
  // The address of the option's request.
  virtual std::optional<URL> optionURL() const { return std::nullopt; }
  // The "Referer" header of the option's request.
  virtual OptString optionRefererURL() const { return std::nullopt; }
};

class ZASIOptionURLProtocal {
 public:
  virtual ~ZASIOptionURLProtocal() = default;
  // The address of a request of the given kind.
  virtual std::optional<URL> optionURLFrom(int /*type*/) const { return std::nullopt; }
  // The "Referer" header of a request of the given kind.
  virtual OptString optionRefererURLFrom(int /*type*/) const { return std::nullopt; }
};

}  // namespace qimu
