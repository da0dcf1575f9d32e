/*
 * Serves ads from a JSON file whose keys are network names and whose values are lists of objects.
 * fromFile checks the whole file before handing out a source, so answer can rely on each stored
 * list being non-empty. answer deals items out in rotation, with a separate position for each
 * network, and clicked records a click in the outbox.
 */
#include "platform/services/file_ad_source.h"

#include <algorithm>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/services/outbox.h"

namespace qimu {

namespace {

// The networks a file may name: one left out here is refused by fromFile as an unknown kind, even
// if networkName knows it.
constexpr AdNetwork kNetworks[] = {AdNetwork::MediationBanner, AdNetwork::MediationNative,
                                   AdNetwork::MediationInterstitial, AdNetwork::MediationSplash,
                                   AdNetwork::GDTNative, AdNetwork::IMNative};

Error adFileError(const std::string& path, const std::string& why) {
  return Error::withDescription("QIMU_ADS", 1, "ad file " + path + ": " + why);
}

}  // namespace

// These names are both the keys of the ad file and the "network" value of recorded clicks, so
// renaming one affects both.
std::string FileAdSource::networkName(AdNetwork network) {
  switch (network) {
    case AdNetwork::MediationBanner: return "MediationBanner";
    case AdNetwork::MediationNative: return "MediationNative";
    case AdNetwork::MediationInterstitial: return "MediationInterstitial";
    case AdNetwork::MediationSplash: return "MediationSplash";
    case AdNetwork::GDTNative: return "GDTNative";
    case AdNetwork::IMNative: return "IMNative";
  }
  return "unknown";
}

Result<std::shared_ptr<FileAdSource>> FileAdSource::fromFile(const std::string& path) {
  auto bytes = FileManager::defaultManager().contentsAtPath(path);
  if (!bytes) return adFileError(path, bytes.error().localizedDescription());
  auto parsed = jsonParse(*bytes);
  if (!parsed) return adFileError(path, parsed.error().localizedDescription());
  const Dictionary* lists = parsed->dictionary();
  if (!lists) return adFileError(path, "not a JSON object");
  auto source = std::make_shared<FileAdSource>();
  for (const auto& [key, value] : *lists) {
    bool known = false;
    for (AdNetwork network : kNetworks) {
      if (key != networkName(network)) continue;
      known = true;
      const Array* items = value.array();
      if (!items) return adFileError(path, "\"" + key + "\" is not a list");
      for (const Value& item : *items) {
        if (!item.dictionary()) return adFileError(path, "an item of \"" + key + "\" is not an object");
      }
      // An empty list is accepted but not stored, which keeps the modulo in answer from dividing
      // by zero. A file with nothing but empty lists fails below.
      if (!items->empty()) source->items_[network] = *items;
    }
    if (!known) return adFileError(path, "unknown kind of ad \"" + key + "\"");
  }
  if (source->items_.empty()) return adFileError(path, "no ads in it");
  return source;
}

std::shared_ptr<const AdAnswer> FileAdSource::answer(const AdRequest& request) {
  std::lock_guard lock(mutex_);
  auto found = items_.find(request.network);
  if (found == items_.end()) return nullptr;
  const Array& list = found->second;
  // Starts at 0 and carries over between requests: with three items and a count of 2, the first
  // answer holds items 0 and 1, the next 2 and 0.
  size_t& next = next_[request.network];
  auto answer = std::make_shared<AdAnswer>();
  answer->items = Array();
  // A count of zero or less still asks for one item, and the loop stops at the list's length so
  // that no entry repeats within one answer.
  const size_t wanted = static_cast<size_t>(std::max(1, request.count));
  for (size_t i = 0; i < wanted && i < list.size(); ++i) {
    answer->items->push_back(list[next % list.size()]);
    next = (next + 1) % list.size();
  }
  return answer;
}

void FileAdSource::clicked(AdNetwork network, const Dictionary& item) {
  Outbox::shared().record("ad", Dictionary{{"network", networkName(network)},
                                           {"event", "click"},
                                           {"item", item}});
}

}  // namespace qimu
