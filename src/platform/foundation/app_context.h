#pragma once
// The application context: the one owner of the process-wide state (user defaults, home and
// bundle, run loop and clock, notification centre, class registry, transport, cookie store,
// response cache, settings, login centre ...). The class methods that answer shared objects
// (`UserDefaults::standard()`, `Settings::defaultSetting()`, `BBSLoginCenter::loginCenter()`)
// answer the current context's.
//
// main() creates one context for the run; tests get a fresh one per test (the test main does
// it) and `TestContext` adds a temporary home, a manual clock and a transport on top.
// Contexts nest: creating one makes it current, destroying it makes the one before current
// again (a context ended before a later one is just taken out of the chain). They are created
// and destroyed on the main thread, while no other thread works.
//
// A piece of state is a default-constructible type (or one constructible from
// `AppContext&`), usually a small struct private to the .cpp that owns the state:
//
//     struct CookieStoreState { HttpCookieStorage storage; };
//     HttpCookieStorage& HttpCookieStorage::sharedStorage() {
//       return AppContext::current().state<CookieStoreState>().storage;
//     }
//
// The context creates it on first use and destroys it, newest first, when the context ends.
// Nothing registers it beforehand, so every library, at any layer, can attach its own state
// without the platform knowing the type.
//
// Each library's set-up (its classes created by name) runs when a context is created: the
// library declares it once with QIMU_CONTEXT_LIBRARY in a .cpp and links it in with
// `qimu_context_library()` in its CMakeLists.txt, so whatever links the library gets it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace qimu {

class AppContext {
 public:
  // Creates a context, makes it current, and runs every linked library's set-up in it.
  AppContext();
  // Destroys the context's state, newest first, while it is still current; then the context
  // that was current before it is current again.
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // The innermost living context. Code that runs with none (a benchmark, a fuzz target) gets
  // the process's own context, created on first use and never destroyed.
  static AppContext& current();

  // The context's piece of state of type T, created on first use. Safe from any thread.
  template <class T>
  T& state() {
    static const size_t slot = nextSlot();
    return *static_cast<T*>(stateAt(slot, &makeState<T>));
  }

  // A library's set-up, run by every new context in layer order (platform 0, common 1,
  // engine 2, site 3, application 4), after the context became current.
  using LibrarySetup = void (*)(AppContext&);
  static bool registerLibrary(int layer, LibrarySetup setup);

 private:
  struct Holder {
    virtual ~Holder() = default;
    virtual void* get() = 0;
  };
  template <class T>
  struct HolderOf final : Holder {
    explicit HolderOf(AppContext& context) : value(construct(context)) {}
    static T construct(AppContext& context) {
      if constexpr (std::is_constructible_v<T, AppContext&>) {
        return T(context);
      } else {
        (void)context;
        return T();
      }
    }
    void* get() override { return &value; }
    T value;
  };
  template <class T>
  static std::unique_ptr<Holder> makeState(AppContext& context) {
    return std::make_unique<HolderOf<T>>(context);
  }
  using Maker = std::unique_ptr<Holder> (*)(AppContext&);

  static size_t nextSlot();
  void* stateAt(size_t slot, Maker make);

  AppContext* previous_ = nullptr;
  std::recursive_mutex mutex_;
  std::vector<Holder*> slots_;                    // by slot number; null until created
  std::vector<std::unique_ptr<Holder>> created_;  // in order of creation
};

}  // namespace qimu

#define QIMU_CONTEXT_LIBRARY_CONCAT2(a, b) a##b
#define QIMU_CONTEXT_LIBRARY_CONCAT(a, b) QIMU_CONTEXT_LIBRARY_CONCAT2(a, b)

// QIMU_CONTEXT_LIBRARY(engine, 2, setupFunction); at namespace scope of one .cpp of the
// library. The symbol `qimu_context_library_<name>` is what `qimu_context_library()` in CMake
// makes every program linking the library keep.
#define QIMU_CONTEXT_LIBRARY(name, layer, setup)                                    \
  extern "C" {                                                                      \
  extern const bool QIMU_CONTEXT_LIBRARY_CONCAT(qimu_context_library_, name);       \
  const bool QIMU_CONTEXT_LIBRARY_CONCAT(qimu_context_library_, name) =             \
      ::qimu::AppContext::registerLibrary(layer, setup);                            \
  }
