/*
 * Gives DownloadObject its own page-request state in each context, with a private wrapper type
 * serving as the lookup key.
 */
#include "engine/net/download_object.h"

#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

struct DownloadObjectClassState {
  PageRequestClassState state;
};

}  // namespace

PageRequestClassState& DownloadObject::classState() {
  return AppContext::current().state<DownloadObjectClassState>().state;
}

}  // namespace qimu
