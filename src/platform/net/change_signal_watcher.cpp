/*
 * Turns activity on a descriptor into calls of a callback, made on a dedicated thread. The thread
 * polls two descriptors: the watched one, and an eventfd that the destructor writes to in order to
 * end the loop. Each wake-up empties the watched descriptor first and then calls back once,
 * however many messages had piled up.
 */
#include "platform/net/change_signal_watcher.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/foundation/log.h"

namespace qimu {

namespace {

enum class DrainOutcome { Drained, Ended };

// Reads everything waiting on the descriptor. Ended: its other end closed, or it failed for
// good. (A routing socket that overflowed says ENOBUFS: messages were lost, which is a change
// too, and the socket goes on.)
DrainOutcome drainChangeSignal(int descriptor) {
  char buffer[8192];
  for (;;) {
    // The descriptor must be non-blocking: the loop leaves through EAGAIN once nothing is left,
    // whereas a blocking read would wait here and the thread would miss the stop signal.
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got > 0) continue;
    if (got == 0) return DrainOutcome::Ended;
    if (errno == EINTR || errno == ENOBUFS) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return DrainOutcome::Drained;
    return DrainOutcome::Ended;
  }
}

}  // namespace

std::unique_ptr<ChangeSignalWatcher> ChangeSignalWatcher::watch(int descriptor,
                                                                std::function<void()> changed) {
  if (descriptor < 0) return nullptr;
  const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The descriptor already belongs to the watcher at this point, so a failure closes it too and
  // the caller has nothing to clean up.
  if (stop < 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<ChangeSignalWatcher>(
      new ChangeSignalWatcher(descriptor, stop, std::move(changed)));
}

ChangeSignalWatcher::ChangeSignalWatcher(int descriptor, int stopDescriptor,
                                         std::function<void()> changed)
    : descriptor_(descriptor), stopDescriptor_(stopDescriptor), changed_(std::move(changed)) {
  // Started last, when the descriptors and the callback that run() reads are in place.
  thread_ = std::thread([this] { run(); });
}

ChangeSignalWatcher::~ChangeSignalWatcher() {
  // An eventfd takes writes of eight bytes; a nonzero value makes it readable, which wakes the
  // poll.
  const uint64_t one = 1;
  while (::write(stopDescriptor_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // Joining comes before closing, so the thread never polls a closed or reused descriptor number.
  // The callback must therefore not destroy the watcher, since a thread cannot join itself.
  thread_.join();
  ::close(descriptor_);
  ::close(stopDescriptor_);
}

void ChangeSignalWatcher::run() {
  for (;;) {
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {stopDescriptor_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      qlog("ChangeSignalWatcher: poll failed; changes are no longer watched");
      if (changed_) changed_();
      return;
    }
    // Stop is looked at first, so a change that arrives together with it is not reported.
    if (watched[1].revents != 0) return;
    if (watched[0].revents == 0) continue;
    // Drained before the callback runs: a message that arrives during the callback makes the
    // descriptor readable again and brings another call.
    const DrainOutcome outcome = drainChangeSignal(descriptor_);
    if (changed_) changed_();
    if (outcome == DrainOutcome::Ended) {
      qlog("ChangeSignalWatcher: the watched descriptor ended; changes are no longer watched");
      return;
    }
  }
}

int openRouteChangeSocket() {
  const int socket =
      ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (socket < 0) return -1;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  // Binding with these group bits is what subscribes the socket; nl_pid stays zero, so the kernel
  // assigns the address.
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR |
                      RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

}  // namespace qimu
