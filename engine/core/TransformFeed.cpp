#include "engine/core/TransformFeed.h"

#include <bit>
#include <stdexcept>

#include "engine/core/Transform.h"

namespace engine {
namespace {

TransformFeed* gFeeds[32] = {};
std::uint32_t gUsed = 0;

}  // namespace

TransformFeed::TransformFeed() {
  if (gUsed == ~0u) throw std::logic_error("more than 32 transform feeds at once");
  const int slot = std::countr_one(gUsed);
  bit_ = 1u << slot;
  gUsed |= bit_;
  gFeeds[slot] = this;
}

TransformFeed::~TransformFeed() {
  for (const auto& [serial, id] : watched_)
    if (auto* t = static_cast<Transform*>(Object::Lookup(id))) {
      t->feedWatch_ &= ~bit_;
      t->feedBelow_ &= ~bit_;
    }
  // Below-marks left on their parents only over-say, which costs a feed that
  // takes this slot later a wasted look there, never a wrong report.
  for (ObjectId id : queue_)
    if (auto* t = static_cast<Transform*>(Object::Lookup(id))) t->feedQueued_ &= ~bit_;
  gFeeds[std::countr_zero(bit_)] = nullptr;
  gUsed &= ~bit_;
}

void TransformFeed::Watch(Transform& t) {
  if (t.feedWatch_ & bit_) return;
  watched_.emplace(t.Serial(), t.Id());
  t.feedWatch_ |= bit_;
  for (Transform* p = &t; p && !(p->feedBelow_ & bit_); p = p->parent_) p->feedBelow_ |= bit_;
  // Its first pose is news; a mark already here covers it (and what it carries).
  QueueSubtree(t, bit_);
}

void TransformFeed::Unwatch(Transform& t) {
  if (!(t.feedWatch_ & bit_)) return;
  t.feedWatch_ &= ~bit_;
  watched_.erase(t.Serial());
}

void TransformFeed::Forget(Transform& t) {
  for (std::uint32_t b = t.feedWatch_; b; b &= b - 1) gFeeds[std::countr_zero(b)]->watched_.erase(t.Serial());
  t.feedWatch_ = 0;
}

bool TransformFeed::Watches(const Transform& t) const { return (t.feedWatch_ & bit_) != 0; }

void TransformFeed::QueueSubtree(Transform& t, std::uint32_t feeds) {
  // A feed that already holds `t` holds everything it watches under `t`
  // too, so the walk stops there for that feed.
  const std::uint32_t bits = t.feedBelow_ & feeds & ~t.feedQueued_;
  if (!bits) return;
  t.feedQueued_ |= bits;
  for (std::uint32_t b = bits; b; b &= b - 1) gFeeds[std::countr_zero(b)]->queue_.push_back(t.Id());
  for (Transform* c : t.children_) QueueSubtree(*c, bits);
}

void TransformFeed::ReleaseTaken() {
  // Every mark is cleared before anything is reported, so a change made
  // from a report queues afresh for the next Drain.
  ready_.clear();
  for (ObjectId id : taken_) {
    auto* t = static_cast<Transform*>(Object::Lookup(id));
    if (!t) continue;
    t->feedQueued_ &= ~bit_;
    if (t->feedWatch_ & bit_) ready_.push_back(t);
  }
  taken_.clear();
}

}  // namespace engine
