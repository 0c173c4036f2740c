#pragma once
// A step sequence: a coroutine that yields waits. Creating one runs none of
// its steps; each MoveNext runs up to the next co_yield (or the end).
//
//   engine::Sequence Blink(Light& l) {
//     l.on = true;
//     co_yield engine::WaitSeconds{0.5f};
//     l.on = false;
//   }
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "engine/core/CoroutineSupport.h"

namespace engine {

struct WaitNextFrame {};
struct WaitPhysicsStep {};
struct WaitSeconds {
  float seconds = 0;
  bool unscaled = false;
};
// Resumes in the first frame whose poll returns true.
struct WaitUntil {
  std::function<bool()> done;
};
// A wait object polled once per frame while a routine waits on it.
class WaitCondition {
 public:
  virtual ~WaitCondition() = default;
  virtual bool KeepWaiting() = 0;
};

using Yield = std::variant<WaitNextFrame, WaitPhysicsStep, WaitSeconds, WaitUntil, std::shared_ptr<WaitCondition>>;

inline constexpr WaitNextFrame NextFrame{};
inline constexpr WaitPhysicsStep NextPhysicsStep{};

class Sequence {
 public:
  struct promise_type {
    Yield current;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    coro::suspend_always yield_value(WaitNextFrame w) { current = w; return {}; }
    coro::suspend_always yield_value(std::nullptr_t) { current = WaitNextFrame{}; return {}; }
    coro::suspend_always yield_value(WaitPhysicsStep w) { current = w; return {}; }
    coro::suspend_always yield_value(WaitSeconds w) { current = w; return {}; }
    coro::suspend_always yield_value(WaitUntil w) { current = std::move(w); return {}; }
    coro::suspend_always yield_value(std::shared_ptr<WaitCondition> w) { current = std::move(w); return {}; }
    template <class W, class = std::enable_if_t<std::is_base_of_v<WaitCondition, W>>>
    coro::suspend_always yield_value(std::shared_ptr<W> w) {
      current = std::shared_ptr<WaitCondition>(std::move(w));
      return {};
    }
    // Handing on another sequence's current wait (wrappers that drive a
    // sequence by hand and pass its waits through).
    coro::suspend_always yield_value(const Yield& y) { current = y; return {}; }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }

  // Runs the next step. Returns true when the sequence yielded a wait, false
  // when it has ended. A failure raised by the step travels to the caller.
  bool MoveNext() {
    if (!h_ || h_.done()) return false;
    h_.resume();
    if (h_.promise().error) {
      auto e = std::exchange(h_.promise().error, nullptr);
      std::rethrow_exception(e);
    }
    return !h_.done();
  }
  const Yield& Current() const { return h_.promise().current; }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

}  // namespace engine
