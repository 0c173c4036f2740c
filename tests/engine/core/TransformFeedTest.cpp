#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TransformFeed.h"

using engine::Transform;
using engine::TransformFeed;

namespace {

struct TransformFeedTest : ::testing::Test {
  engine::Engine eng;
  // root > mid > leaf, and a sibling of mid under root
  Transform& root = eng.CreateObject("root")->transform();
  Transform& mid = eng.CreateObject("mid", &root)->transform();
  Transform& leaf = eng.CreateObject("leaf", &mid)->transform();
  Transform& side = eng.CreateObject("side", &root)->transform();
  Transform& other = eng.CreateObject("other")->transform();

  static std::vector<std::string> Drained(TransformFeed& feed) {
    std::vector<std::string> names;
    feed.Drain([&](Transform& t) { names.push_back(t.gameObject().Name()); });
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(TransformFeedTest, ReportsWhatMovedItOrAParentOnceAndStillOnesNever) {
  struct Case {
    const char* what;
    std::function<void(TransformFeedTest&)> change;
    Names expected;  // watched: leaf, side, other
  };
  const std::vector<Case> cases = {
      {"nothing", [](TransformFeedTest&) {}, {}},
      {"leaf's local position", [](TransformFeedTest& f) { f.leaf.SetLocalPosition({1, 0, 0}); }, {"leaf"}},
      {"leaf's world rotation", [](TransformFeedTest& f) { f.leaf.SetRotation(engine::EulerDegrees({0, 30, 0})); }, {"leaf"}},
      {"leaf's scale", [](TransformFeedTest& f) { f.leaf.SetLocalScale({2, 2, 2}); }, {"leaf"}},
      {"an unwatched parent", [](TransformFeedTest& f) { f.mid.SetLocalPosition({0, 1, 0}); }, {"leaf"}},
      {"the root, twice",
       [](TransformFeedTest& f) {
         f.root.SetLocalPosition({0, 0, 5});
         f.root.SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
       },
       {"leaf", "side"}},
      {"in order of first change",
       [](TransformFeedTest& f) {
         f.other.SetLocalPosition({3, 0, 0});
         f.side.SetLocalPosition({1, 0, 0});
         f.other.SetLocalPosition({4, 0, 0});
       },
       {"other", "side"}},
      {"a new parent", [](TransformFeedTest& f) { f.side.SetParent(&f.other.transform()); }, {"side"}},
      {"a same-value set, carrying its new child",
       [](TransformFeedTest& f) { f.other.SetLocalPosition(f.other.localPosition()); },
       {"other", "side"}},
  };
  TransformFeed feed;
  for (Transform* t : {&leaf, &side, &other}) feed.Watch(*t);
  EXPECT_EQ(Drained(feed), (Names{"leaf", "side", "other"})) << "a first look at each";
  for (const Case& c : cases) {
    c.change(*this);
    EXPECT_EQ(Drained(feed), c.expected) << c.what;
    EXPECT_EQ(Drained(feed), Names{}) << c.what << ": told once";
  }
  // Moved under `other` above, `side` follows its new parent, not the old.
  root.SetLocalPosition({9, 9, 9});
  EXPECT_EQ(Drained(feed), Names{"leaf"});
}

TEST_F(TransformFeedTest, WatchingAboveWhatIsWatchedStillReportsTheChildren) {
  // A parent watched after its child was drained: a later move of the
  // parent must still reach the child.
  TransformFeed feed;
  feed.Watch(leaf);
  Drained(feed);
  feed.Watch(mid);
  EXPECT_EQ(Drained(feed), (Names{"mid", "leaf"})) << "a first look carries what it watches below";
  root.SetLocalPosition({1, 2, 3});
  EXPECT_EQ(Drained(feed), (Names{"mid", "leaf"}));
}

TEST_F(TransformFeedTest, FeedsAreIndependentAndForgetTheUnwatchedAndTheDead) {
  TransformFeed a, b;
  a.Watch(leaf);
  b.Watch(leaf);
  b.Watch(side);
  Drained(a);
  Drained(b);
  root.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(Drained(a), Names{"leaf"});
  EXPECT_TRUE(b.Pending()) << "draining one feed leaves the other's news";
  EXPECT_EQ(Drained(b), (Names{"leaf", "side"}));

  b.Unwatch(leaf);
  side.SetLocalPosition({2, 0, 0});
  leaf.SetLocalPosition({2, 0, 0});
  eng.Destroy(&side.gameObject());
  eng.FlushDestruction();
  EXPECT_EQ(Drained(b), Names{}) << "unwatched, and dead";
  EXPECT_EQ(Drained(a), Names{"leaf"});
  EXPECT_FALSE(b.Watches(leaf));
  EXPECT_TRUE(a.Watches(leaf));
}

TEST_F(TransformFeedTest, ChangesMadeWhileDrainingComeNextTime) {
  TransformFeed feed;
  feed.Watch(leaf);
  feed.Watch(other);
  Drained(feed);
  leaf.SetLocalPosition({1, 0, 0});
  Names seen;
  feed.Drain([&](Transform& t) {
    seen.push_back(t.gameObject().Name());
    other.SetLocalPosition({5, 0, 0});
    leaf.SetLocalPosition({6, 0, 0});
  });
  EXPECT_EQ(seen, Names{"leaf"});
  EXPECT_EQ(Drained(feed), (Names{"other", "leaf"}));
}

TEST_F(TransformFeedTest, AFeedThatGoesLeavesNoMarksForTheNextInItsPlace) {
  {
    TransformFeed gone;
    gone.Watch(leaf);
    gone.Watch(side);
    Drained(gone);
    leaf.SetLocalPosition({1, 0, 0});  // left in its list
  }
  TransformFeed next;  // takes the slot the first one freed
  next.Watch(other);
  Drained(next);
  root.SetLocalPosition({3, 0, 0});
  leaf.SetLocalPosition({2, 0, 0});
  EXPECT_EQ(Drained(next), Names{});
  other.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(Drained(next), Names{"other"});
}

}  // namespace
