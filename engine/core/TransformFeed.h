#pragma once
// A list of the transforms one reader mirrors whose world pose may have
// changed since it last looked: the physics world syncs only the pieces that
// moved, a renderer can refresh only the bounds and matrices that moved. A
// level's still pieces then cost nothing per step or frame.
//
//   TransformFeed feed;
//   feed.Watch(t);                          // reported at the next Drain
//   ...                                     // code moves t, or a parent of t
//   feed.Drain([](Transform& t) { ... });   // each changed, watched one once
//
// A watched transform is reported when its local position, rotation or
// scale, its parent, or any of these of an ancestor changed (a moved parent
// carries its children along), and once after Watch (with what it carries
// that the feed watches: a first look at a parent looks under it). A set to the same value
// still counts as a change; readers that care compare. Reports come in the
// order the first change since the last Drain happened (deterministic for a
// deterministic game); changes made from inside the callback come at the
// next Drain. A transform that died or was unwatched is not reported.
//
// Cost: a change walks the changed transform's subtree only where some feed
// watches something below and has not already been told, so moving the same
// racer twice in a step, or moving a root with nothing watched under it,
// costs a few bit tests. At most 32 feeds are alive at once (one per engine
// subsystem that reads them).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Transform;

class TransformFeed {
 public:
  TransformFeed();  // throws std::logic_error when 32 feeds are alive
  ~TransformFeed();  // unwatches whatever it still watches
  TransformFeed(const TransformFeed&) = delete;
  TransformFeed& operator=(const TransformFeed&) = delete;

  void Watch(Transform& t);
  void Unwatch(Transform& t);
  bool Watches(const Transform& t) const;
  // Whether a Drain now could report anything (it may still report nothing:
  // the changed ones may have died or been unwatched since).
  bool Pending() const { return !queue_.empty(); }

  template <class F>
  void Drain(F&& f) {
    taken_.swap(queue_);
    queue_.clear();
    ReleaseTaken();
    for (Transform* t : ready_) f(*t);
    ready_.clear();
  }

 private:
  friend class Transform;
  // Marks `t` and what `feeds` watch under it as changed (Transform::Touch).
  static void QueueSubtree(Transform& t, std::uint32_t feeds);
  static void Forget(Transform& t);  // a watched transform dies
  // Clears the queued marks of taken_ and keeps the live, watched ones in ready_.
  void ReleaseTaken();

  std::uint32_t bit_ = 0;
  std::vector<ObjectId> queue_, taken_;
  std::vector<Transform*> ready_;
  std::unordered_map<std::uint64_t, ObjectId> watched_;  // by serial, to unwatch them when the feed goes
};

}  // namespace engine
