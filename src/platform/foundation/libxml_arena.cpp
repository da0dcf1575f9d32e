#include "platform/foundation/libxml_arena.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qimu {

namespace {

// A block: its size in the 8 bytes before it, the block itself 16-byte aligned (as malloc's).
constexpr size_t kArenaHeader = 8;
constexpr size_t kArenaAlignment = 16;
// Regions given back and kept mapped for the next arena (no page faults, no system calls).
constexpr size_t kCachedRegions = 32;

size_t arenaFootprint(size_t size) {
  return (size + kArenaHeader + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
}

size_t arenaBlockSize(const void* p) {
  size_t size;
  std::memcpy(&size, static_cast<const char*>(p) - kArenaHeader, sizeof size);
  return size;
}

void setArenaBlockSize(void* p, size_t size) {
  std::memcpy(static_cast<char*>(p) - kArenaHeader, &size, sizeof size);
}

thread_local LibxmlArena* tActiveArena = nullptr;

// Which arena owns each region of the address space, one entry per region-sized slot: a root
// of leaves made on demand (and kept), read without a lock.
constexpr size_t kAddressBits = 47;
constexpr size_t kSlotBits = kAddressBits - LibxmlArena::kRegionShift;
constexpr size_t kLeafBits = 14;
constexpr size_t kRootBits = kSlotBits - kLeafBits;

struct ArenaLeaf {
  std::atomic<LibxmlArena*> owners[size_t{1} << kLeafBits];
};
std::atomic<ArenaLeaf*> gArenaRoot[size_t{1} << kRootBits];

LibxmlArena* arenaOwning(const void* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  if (address >> kAddressBits) return nullptr;
  const uintptr_t slot = address >> LibxmlArena::kRegionShift;
  ArenaLeaf* leaf = gArenaRoot[slot >> kLeafBits].load(std::memory_order_acquire);
  if (!leaf) return nullptr;
  return leaf->owners[slot & ((size_t{1} << kLeafBits) - 1)].load(std::memory_order_acquire);
}

void setRegionOwner(const char* region, LibxmlArena* owner) {
  const uintptr_t slot = reinterpret_cast<uintptr_t>(region) >> LibxmlArena::kRegionShift;
  std::atomic<ArenaLeaf*>& root = gArenaRoot[slot >> kLeafBits];
  ArenaLeaf* leaf = root.load(std::memory_order_acquire);
  if (!leaf) {
    auto* made = new ArenaLeaf();
    if (root.compare_exchange_strong(leaf, made, std::memory_order_acq_rel)) {
      leaf = made;
    } else {
      delete made;  // another thread made it first; `leaf` is theirs
    }
  }
  leaf->owners[slot & ((size_t{1} << kLeafBits) - 1)].store(owner, std::memory_order_release);
}

std::mutex& regionCacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<char*>& regionCache() {
  static auto* cache = new std::vector<char*>();  // outlives every arena, at exit too
  return *cache;
}

// A region of kRegionSize aligned on its size (so that its slot is its own), poisoned.
char* mapRegion() {
  {
    std::lock_guard lock(regionCacheMutex());
    auto& cache = regionCache();
    if (!cache.empty()) {
      char* region = cache.back();
      cache.pop_back();
      return region;
    }
  }
  constexpr size_t size = LibxmlArena::kRegionSize;
  void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* raw = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<uintptr_t>(raw);
  char* region = raw + (((address + size - 1) & ~(size - 1)) - address);
  if (region > raw) munmap(raw, static_cast<size_t>(region - raw));
  char* tail = region + size;
  if (tail < raw + 2 * size) munmap(tail, static_cast<size_t>(raw + 2 * size - tail));
  ASAN_POISON_MEMORY_REGION(region, size);
  return region;
}

void unmapRegion(char* region) {
  ASAN_POISON_MEMORY_REGION(region, LibxmlArena::kRegionSize);
  {
    std::lock_guard lock(regionCacheMutex());
    auto& cache = regionCache();
    if (cache.size() < kCachedRegions) {
      cache.push_back(region);
      return;
    }
  }
  munmap(region, LibxmlArena::kRegionSize);
}

// Installed before main, while the process has one thread: libxml2 reads these functions
// unlocked from every thread.
[[maybe_unused]] const bool kArenaInstalled = [] {
  xmlGcMemSetup(&LibxmlArena::release, &LibxmlArena::allocate, &LibxmlArena::allocate,
                &LibxmlArena::reallocate, &LibxmlArena::duplicate);
  return true;
}();

}  // namespace

LibxmlArena::LibxmlArena() = default;

LibxmlArena::~LibxmlArena() {
  for (char* region : regions_) {
    setRegionOwner(region, nullptr);
    unmapRegion(region);
  }
}

LibxmlArena::Scope::Scope(LibxmlArena& arena) : previous_(tActiveArena) {
  // libxml2 sets up its own tables (the encodings it knows and the like) on its first use:
  // made in a scope, they would lie in the arena and go with it.
  static std::once_flag started;
  std::call_once(started, [] { xmlInitParser(); });
  tActiveArena = &arena;
}

LibxmlArena::Scope::~Scope() {
  // The thread's last error may hold texts copied into the arena during the scope.
  xmlResetLastError();
  tActiveArena = previous_;
}

bool LibxmlArena::owns(const void* p) { return arenaOwning(p) != nullptr; }

bool LibxmlArena::newRegion() {
  char* region = mapRegion();
  if (!region) return false;
  regions_.push_back(region);
  setRegionOwner(region, this);
  next_ = region + kArenaAlignment - kArenaHeader;
  end_ = region + kRegionSize;
  last_ = nullptr;
  return true;
}

void* LibxmlArena::take(size_t size) {
  const size_t footprint = arenaFootprint(size);
  if (!next_ || footprint > static_cast<size_t>(end_ - next_)) {
    if (!newRegion()) return nullptr;
  }
  char* header = next_;
  next_ += footprint;
  ASAN_UNPOISON_MEMORY_REGION(header, kArenaHeader + size);
  void* p = header + kArenaHeader;
  setArenaBlockSize(p, size);
  last_ = p;
  return p;
}

void* LibxmlArena::grow(void* p, size_t size) {
  const size_t old = arenaBlockSize(p);
  char* header = static_cast<char*>(p) - kArenaHeader;
  const bool fits = arenaFootprint(size) <= arenaFootprint(old) ||
                    (p == last_ && arenaFootprint(size) <= static_cast<size_t>(end_ - header));
  if (fits && size <= kLargestBlock) {
    if (p == last_) next_ = header + std::max(arenaFootprint(size), arenaFootprint(old));
    ASAN_POISON_MEMORY_REGION(p, old);
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    setArenaBlockSize(p, size);
    return p;
  }
  void* moved = size > kLargestBlock ? std::malloc(size) : take(size);
  if (!moved) return nullptr;
  std::memcpy(moved, p, std::min(old, size));
  giveBack(p);
  return moved;
}

void LibxmlArena::giveBack(void* p) {
  ASAN_POISON_MEMORY_REGION(p, arenaBlockSize(p));
  if (p == last_) {
    next_ = static_cast<char*>(p) - kArenaHeader;
    last_ = nullptr;
  }
}

void* LibxmlArena::allocate(size_t size) {
  LibxmlArena* arena = tActiveArena;
  if (arena && size <= kLargestBlock) return arena->take(size);
  return std::malloc(size);
}

void* LibxmlArena::reallocate(void* p, size_t size) {
  if (!p) return allocate(size);
  LibxmlArena* owner = arenaOwning(p);
  if (!owner) return std::realloc(p, size);
  if (owner == tActiveArena) return owner->grow(p, size);
  // A block of an arena not in force here (a document's text grown after its parse): copied
  // out; the old block goes with its arena.
  void* moved = allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, p, std::min(arenaBlockSize(p), size));
  ASAN_POISON_MEMORY_REGION(p, arenaBlockSize(p));
  return moved;
}

void LibxmlArena::release(void* p) {
  if (!p) return;
  LibxmlArena* owner = arenaOwning(p);
  if (!owner) {
    std::free(p);
  } else if (owner == tActiveArena) {
    owner->giveBack(p);
  } else {
    ASAN_POISON_MEMORY_REGION(p, arenaBlockSize(p));
  }
}

char* LibxmlArena::duplicate(const char* text) {
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(allocate(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace qimu
