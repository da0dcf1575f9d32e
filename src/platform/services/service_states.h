#pragma once
// The process-wide state of the composers, sheets, opener and photo album, owned by
// PlatformServices. Internal to the services library.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/services/store_product_view_controller.h"

namespace qimu {

struct MailComposeState {
  std::mutex mutex;
  bool canSend = true;
  std::vector<std::shared_ptr<MFMailComposeViewController>> onScreen;
  std::vector<MailMessage> sent;
};

struct MessageComposeState {
  std::mutex mutex;
  bool canSendText = true;
  bool canSendSubject = true;
  bool canSendAttachments = true;
  std::vector<TextMessage> sent;
};

struct StoreProductState {
  std::mutex mutex;
  bool available = true;
  double loadDelay = 0;
  // Identifiers whose load fails, with the error.
  std::map<std::string, Error> failures;
  std::vector<std::string> loaded;
};

struct URLOpenerState {
  std::mutex mutex;
  std::map<std::string, bool> schemes;  // lower-cased scheme -> can open
  std::vector<std::string> opened;
};

struct PhotoAlbumState {
  std::mutex mutex;
  std::vector<std::string> saved;  // paths, oldest first
};

}  // namespace qimu
