#pragma once
// One place for everything libxml2 allocates while a document is parsed, let go of at once.
//
// A parsed page is hundreds of thousands of small blocks (nodes, attributes, texts). Freed one
// by one, they leave the C library's heap holding many megabytes of small free chunks, which
// the next large allocation of the thread pays to put together again (a 1 MB page: some 16 MB
// of chunks, about 20 ms), whoever makes it. A LibxmlArena instead hands libxml2 its small
// blocks from large regions of its own while a Scope of it is alive on the thread, and gives
// the regions back whole when it is destroyed, after the document.
//
// libxml2's allocation functions are global, so the arena's are installed for the whole
// process (before main, by this library) and stay compatible with plain malloc: a block of a
// living arena is freed with the arena (a free of it is a no-op; a realloc copies it unless it
// is the arena's last block), every other pointer goes to the C library, and a large request
// goes to the C library even inside a scope. So libxml2 may free any node anywhere: a node
// moved to another document, a dictionary string, a document parsed outside any scope.
//
// The owner of a parsed document keeps its arena and destroys it after freeing the document
// (and whatever libxml2 object still points into it). Under AddressSanitizer the arena poisons
// every block libxml2 frees and every region it gives back, so a node read after its
// document is freed is still reported.
#include <cstddef>
#include <vector>

namespace qimu {

class LibxmlArena {
 public:
  LibxmlArena();
  // Gives every region back; nothing of the arena may be used afterwards.
  ~LibxmlArena();
  LibxmlArena(const LibxmlArena&) = delete;
  LibxmlArena& operator=(const LibxmlArena&) = delete;

  // While alive, libxml2's small allocations on this thread come from `arena` (scopes nest;
  // the previous one is in force again at the end). The first scope of the process starts
  // libxml2 before it is in force, so that libxml2's own tables lie outside every arena. It
  // ends the thread's last libxml2 error, whose texts may lie in the arena, before it ends.
  class Scope {
   public:
    explicit Scope(LibxmlArena& arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LibxmlArena* previous_;
  };

  // The bytes of the regions the arena holds.
  size_t regionBytes() const { return regions_.size() * kRegionSize; }
  // True when `p` lies in a region of a living arena.
  static bool owns(const void* p);

  // libxml2's allocation functions (installed for the process).
  static void* allocate(size_t size);
  static void* reallocate(void* p, size_t size);
  static void release(void* p);
  static char* duplicate(const char* text);

  static constexpr size_t kRegionShift = 20;
  static constexpr size_t kRegionSize = size_t{1} << kRegionShift;
  // Larger requests go to the C library (buffers of the parser and the like).
  static constexpr size_t kLargestBlock = 16 * 1024;

 private:
  void* take(size_t size);
  void* grow(void* p, size_t size);
  void giveBack(void* p);
  bool newRegion();

  std::vector<char*> regions_;
  char* next_ = nullptr;  // where the next block's header goes
  char* end_ = nullptr;
  void* last_ = nullptr;  // the block taken last, which can grow or be given back in place
};

}  // namespace qimu
