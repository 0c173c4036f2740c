#pragma once
// A multicast callback: listeners run in the order they were added. Add
// returns a token for removal. Invoke walks a snapshot, so a listener may add
// or remove listeners while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerToken = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerToken Add(Listener listener) {
    ListenerToken t = ++nextToken_;
    listeners_.push_back({t, std::make_shared<Listener>(std::move(listener))});
    return t;
  }
  void Remove(ListenerToken token) {
    std::erase_if(listeners_, [&](const Entry& e) { return e.token == token; });
  }
  void Clear() { listeners_.clear(); }
  bool HasListeners() const { return !listeners_.empty(); }
  std::size_t Count() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& e : snapshot) (*e.fn)(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    ListenerToken token;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> listeners_;
  ListenerToken nextToken_ = 0;
};

}  // namespace engine
