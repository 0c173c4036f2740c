/*
 * Checks a queue that keeps one JSON object per line in a file and is bounded both in lines and in
 * bytes. Events go in through Append, and the file is then read back raw or with ReadLines, so the
 * tests judge what is on disk and not the queue's own count. The later tests put damaged, huge or
 * special files in its place before the first append.
 */
#include "engine/persist/JsonLinesQueue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

// A one-key object, {"n":n}, whose number shows in the file which events were kept.
engine::OrderedJson Event(int n) { return {{"n", n}}; }

TEST(JsonLinesQueue, AppendsOneCompactObjectPerLine) {
  engine::TemporaryDataDirectory dir;
  const auto file = dir.Path() / "queue.jsonl";
  engine::JsonLinesQueue q(file, 100);
  // The line break in the name must be escaped, or one event would be read back as two lines.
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
  // Leaves a slack of two lines, so the queue may drop a few old events at once instead of exactly
  // one per append.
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
  // The second line has no line break at its end. The next append must close it first, or event 3
  // would be glued onto the fragment and lost with it.
  engine::FileAccess::WriteAtomically(file, "{\"n\":1}\n{\"n\":");
  engine::JsonLinesQueue q(file, 100);
  q.Append(Event(3));
  EXPECT_EQ(engine::JsonLinesQueue::ReadLines(file),
            (std::vector<std::string>{"{\"n\":1}", "{\"n\":", "{\"n\":3}"}));
}

}  // namespace

namespace {

// What another run or another program may leave in a queue's place. The
// queue below is small (256 KB) so the files stay small; the reads and the
// rewrite are bounded by the queue's limit, not by the file.
TEST(JsonLinesQueue, HostileFilesCostBoundedMemoryAndNeverBlock) {
  constexpr std::size_t kMax = 256u << 10;
  const std::string good = "{\"n\":1}\n";
  // Rounds up to whole lines of 8 bytes, so the text never ends in the middle of one.
  auto goodLines = [&](std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += good;
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::size_t atLeast;  // lines kept besides the new one
  };
  // The last case adds up to 162144 + 70001 + 8 + 50000 = 282153 bytes, just over the limit of
  // 262144, so it forces a rewrite that must drop both the overlong line and the unfinished tail.
  const std::vector<Case> cases = {
      {"far over the limit", goodLines(20 * kMax), 1000},
      {"no line breaks at all", std::string(5 * kMax, 'x'), 0},
      {"a line longer than any event among good ones",
       goodLines(kMax - 100000) + std::string(70000, 'y') + "\n" + good + std::string(50000, 'z'), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::TemporaryDataDirectory dir;
    const auto file = dir.Path() / "queue.jsonl";
    engine::FileAccess::CreateDirectories(dir.Path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // queue looks at it.
    std::ofstream(file) << c.text;
    // At 8 bytes a line, at most 32768 lines fit into the byte limit, so that limit is what acts
    // here and not the 100000 lines.
    engine::JsonLinesQueue q(file, 100000, kMax);
    q.Append(Event(2));
    EXPECT_LE(std::filesystem::file_size(file), kMax);
    const auto lines = engine::JsonLinesQueue::ReadLines(file);
    ASSERT_GE(lines.size(), c.atLeast + 1);
    EXPECT_EQ(lines.back(), "{\"n\":2}");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], "{\"n\":1}") << "line " << i;
  }
}

TEST(JsonLinesQueue, APipeOrALinkInTheQueuesPlaceIsRefusedNotWaitedOnOrWrittenThrough) {
  engine::TemporaryDataDirectory dir;
  engine::FileAccess::CreateDirectories(dir.Path());
  const auto pipe = dir.Path() / "pipe.jsonl";
  // Opening a pipe for writing normally waits for a reader, and there is none here: without the
  // refusal this test would hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  engine::JsonLinesQueue a(pipe, 100);
  EXPECT_THROW(a.Append(Event(1)), engine::FileAccessError);

  const auto victim = dir.Path() / "victim";
  std::ofstream(victim) << "precious";
  const auto link = dir.Path() / "link.jsonl";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  engine::JsonLinesQueue b(link, 100);
  EXPECT_THROW(b.Append(Event(1)), engine::FileAccessError);
  // The content behind the link must be untouched, so the refusal has to come before anything is
  // written.
  EXPECT_EQ(engine::FileAccess::ReadAll(victim), "precious");
}

}  // namespace
