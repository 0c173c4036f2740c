#include "engine/persist/JsonLinesQueue.h"

#include <gtest/gtest.h>

#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

engine::OrderedJson Event(int n) { return {{"n", n}}; }

TEST(JsonLinesQueue, AppendsOneCompactObjectPerLine) {
  engine::TemporaryDataDirectory dir;
  const auto file = dir.Path() / "queue.jsonl";
  engine::JsonLinesQueue q(file, 100);
  q.Append({{"event", "custom"}, {"name", "line\nbreak"}});
  q.Append(Event(2));
  EXPECT_EQ(engine::FileAccess::ReadAll(file), "{\"event\":\"custom\",\"name\":\"line\\nbreak\"}\n{\"n\":2}\n");
}

TEST(JsonLinesQueue, FullQueueDropsTheOldestFirstAndNeverExceedsItsCapacity) {
  engine::TemporaryDataDirectory dir;
  const auto file = dir.Path() / "queue.jsonl";
  engine::JsonLinesQueue q(file, 20);
  for (int i = 0; i < 95; ++i) {
    q.Append(Event(i));
    ASSERT_LE(engine::JsonLinesQueue::ReadLines(file).size(), 20u) << i;
  }
  const auto lines = engine::JsonLinesQueue::ReadLines(file);
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines.back(), "{\"n\":94}");
  // Contiguous and newest: nothing in the middle went missing.
  const int first = 95 - static_cast<int>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], engine::ToCompactJson(Event(first + int(i))));

  // A later run counts what an earlier one left behind.
  engine::JsonLinesQueue again(file, 20);
  for (int i = 95; i < 100; ++i) again.Append(Event(i));
  EXPECT_LE(engine::JsonLinesQueue::ReadLines(file).size(), 20u);
  EXPECT_EQ(engine::JsonLinesQueue::ReadLines(file).back(), "{\"n\":99}");
}

TEST(JsonLinesQueue, LineCutShortByAnEarlierRunDoesNotSwallowTheNextEvent) {
  engine::TemporaryDataDirectory dir;
  const auto file = dir.Path() / "queue.jsonl";
  engine::FileAccess::WriteAtomically(file, "{\"n\":1}\n{\"n\":");
  engine::JsonLinesQueue q(file, 100);
  q.Append(Event(3));
  EXPECT_EQ(engine::JsonLinesQueue::ReadLines(file),
            (std::vector<std::string>{"{\"n\":1}", "{\"n\":", "{\"n\":3}"}));
}

}  // namespace
