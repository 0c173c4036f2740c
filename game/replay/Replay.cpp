#include "game/replay/Replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "game/replay/BitCast.h"

namespace {

constexpr std::string_view kMagic = "RACERRPL";
constexpr std::size_t kMaxText = 256;
constexpr int kMaxPathCoordinate = 1 << 28;  // in path units: a million world units

std::uint64_t Fnv64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::uint64_t ZigZag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

class Writer {
 public:
  std::string out;
  void Byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
  void Var(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  void Signed(std::int64_t v) { Var(ZigZag(v)); }
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void F32(float f) { Fixed(BitCast<std::uint32_t>(f), 4); }
  void F64(double d) { Fixed(BitCast<std::uint64_t>(d), 8); }
  void Text(const std::string& s) {
    Var(s.size());
    out += s;
  }
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  const char* section = "header";

  [[noreturn]] void Fail(const std::string& what) const { throw ReplayError(fmt::format("{} ({})", what, section)); }
  [[noreturn]] void Truncated() const { throw ReplayError(fmt::format("truncated: it ends inside the {}", section)); }

  std::uint8_t Byte() {
    if (at_ >= in_.size()) Truncated();
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t Var() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      if (shift == 63 && b > 1) Fail("a number too large");
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail("a number too large");
  }
  // A count or index no larger than `max`.
  std::size_t Count(std::size_t max, const char* what) {
    const std::uint64_t v = Var();
    if (v > max) Fail(fmt::format("{} {} is over the limit of {}", what, v, max));
    return static_cast<std::size_t>(v);
  }
  std::int64_t Signed() { return UnZigZag(Var()); }
  std::uint64_t Fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  float F32() { return BitCast<float>(static_cast<std::uint32_t>(Fixed(4))); }
  double F64() { return BitCast<double>(Fixed(8)); }
  std::string Text(std::size_t max, const char* what) {
    const std::size_t n = Count(max, what);
    if (in_.size() - at_ < n) Truncated();
    std::string s(in_.substr(at_, n));
    at_ += n;
    for (unsigned char c : s)
      if (c < 0x20 || c == 0x7f) Fail(fmt::format("the {} holds a control character", what));
    return s;
  }
  std::size_t Offset() const { return at_; }
  std::size_t Left() const { return in_.size() - at_; }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Runs of equal values: (length, value) pairs adding up to the count.
template <class T, class Same, class Put>
void WriteRuns(Writer& w, const std::vector<T>& values, Same same, Put put) {
  w.Var(values.size());
  for (std::size_t i = 0; i < values.size();) {
    std::size_t j = i + 1;
    while (j < values.size() && same(values[j], values[i])) ++j;
    w.Var(j - i);
    put(values[i]);
    i = j;
  }
}

template <class T, class Get>
std::vector<T> ReadRuns(Reader& r, std::size_t max, const char* what, Get get) {
  const std::size_t count = r.Count(max, what);
  std::vector<T> values;
  values.reserve(count);
  while (values.size() < count) {
    const std::size_t run = r.Count(count - values.size(), "a run");
    if (run == 0) r.Fail("an empty run");
    const T v = get();
    values.insert(values.end(), run, v);
  }
  return values;
}

// Frame times in ticks of 1/8000 s (the window's clock counts them): a
// token per change, most of them a byte, and runs of an unchanged time.
//   token & 3 == 0: the last time again, token >> 2 more frames
//   token & 3 == 1: ticks = last ticks + unzigzag(token >> 2)
//   token & 3 == 2: a time off the tick grid, as a float
constexpr double kTicksPerSecond = 8000.0;
constexpr std::int64_t kMaxTicks = 8000;

float TickSeconds(std::int64_t ticks) { return static_cast<float>(static_cast<double>(ticks) / kTicksPerSecond); }

void WriteFrames(Writer& w, const std::vector<float>& frames) {
  w.Var(frames.size());
  std::int64_t lastTicks = 0;
  for (std::size_t i = 0; i < frames.size();) {
    const float f = frames[i];
    const std::int64_t ticks = std::isfinite(f) ? std::llround(static_cast<double>(f) * kTicksPerSecond) : -1;
    if (ticks >= 0 && ticks <= kMaxTicks && BitCast<std::uint32_t>(TickSeconds(ticks)) == BitCast<std::uint32_t>(f)) {
      w.Var((ZigZag(ticks - lastTicks) << 2) | 1u);
      lastTicks = ticks;
    } else {
      w.Var(2);
      w.F32(f);
    }
    std::size_t j = i + 1;
    while (j < frames.size() && BitCast<std::uint32_t>(frames[j]) == BitCast<std::uint32_t>(f)) ++j;
    if (j - i > 1) w.Var((j - i - 1) << 2);
    i = j;
  }
}

std::vector<float> ReadFrames(Reader& r) {
  const std::size_t count = r.Count(Replay::kMaxFrames, "the number of frames");
  std::vector<float> frames;
  frames.reserve(count);
  std::int64_t lastTicks = 0;
  while (frames.size() < count) {
    const std::uint64_t token = r.Var();
    switch (token & 3) {
      case 0: {
        const std::uint64_t run = token >> 2;
        if (frames.empty() || run == 0 || run > count - frames.size()) r.Fail("a run of frames that does not fit");
        frames.insert(frames.end(), static_cast<std::size_t>(run), frames.back());
        break;
      }
      case 1: {
        const std::int64_t ticks = lastTicks + UnZigZag(token >> 2);
        if (ticks < 0 || ticks > kMaxTicks) r.Fail("a frame time out of range");
        lastTicks = ticks;
        frames.push_back(TickSeconds(ticks));
        break;
      }
      case 2: {
        if (token != 2) r.Fail("a frame token with stray bits");
        const float f = r.F32();
        if (!(f >= 0.0f && f <= 1.0f)) r.Fail("a frame time out of range");
        frames.push_back(f);
        break;
      }
      default: r.Fail("an unknown frame token");
    }
  }
  return frames;
}

bool SameBits(float a, float b) { return BitCast<std::uint32_t>(a) == BitCast<std::uint32_t>(b); }

bool PlainName(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
  return s.front() != '.';
}

}  // namespace

glm::ivec3 Replay::Pose::Quantize(glm::vec3 p) {
  glm::ivec3 q;
  for (int i = 0; i < 3; ++i) {
    const float v = std::isfinite(p[i]) ? std::round(p[i] / kPathUnit) : 0.0f;
    q[i] = static_cast<int>(std::clamp(v, -static_cast<float>(kMaxPathCoordinate), static_cast<float>(kMaxPathCoordinate)));
  }
  return q;
}

std::string EncodeReplay(const Replay& r) {
  Writer w;
  w.out += kMagic;
  w.Byte(Replay::kFormatVersion);
  w.Text(r.contentVersion);
  w.Text(r.level);
  w.Var(static_cast<std::uint64_t>(std::max(r.stage, 0)));
  w.F32(r.stepSeconds);
  w.Byte(r.interpolated ? 1 : 0);
  w.F64(r.gameTime);
  w.F64(r.fixedTime);
  w.F64(r.accumulator);
  w.Var(r.seeds.size());
  for (const Replay::Seed& s : r.seeds) {
    w.Text(s.stream);
    w.Fixed(s.seed, 8);
  }
  w.Var(static_cast<std::uint64_t>(r.place));
  w.Var(static_cast<std::uint64_t>(r.racers));
  w.Var(static_cast<std::uint64_t>(r.startStep));
  w.Var(static_cast<std::uint64_t>(r.finishStep));
  w.Text(r.line);
  WriteFrames(w, r.frames);
  // Steering: runs of one reading, the finger's flag in the run's count.
  w.Var(r.steps.size());
  for (std::size_t i = 0; i < r.steps.size();) {
    std::size_t j = i + 1;
    while (j < r.steps.size() && r.steps[j].held == r.steps[i].held && SameBits(r.steps[j].steering, r.steps[i].steering)) ++j;
    w.Var(((j - i) << 1) | (r.steps[i].held ? 1u : 0u));
    w.F32(r.steps[i].steering);
    i = j;
  }
  w.Var(r.kinds.size());
  for (const std::string& k : r.kinds) w.Text(k);
  WriteRuns(w, r.path, [](const Replay::Pose& a, const Replay::Pose& b) { return a.kind == b.kind; },
            [&](const Replay::Pose& p) { w.Var(p.kind); });
  // Positions as second differences: a racer's speed changes slowly, so
  // most of them take a byte per axis.
  glm::ivec3 last{0}, lastStep{0};
  for (const Replay::Pose& p : r.path) {
    const glm::ivec3 step = p.at - last;
    for (int i = 0; i < 3; ++i) w.Signed(static_cast<std::int64_t>(step[i]) - lastStep[i]);
    lastStep = step;
    last = p.at;
  }
  w.Var(r.trace.size());
  for (std::uint8_t t : r.trace) w.Byte(t);
  w.Fixed(Fnv64(w.out), 8);
  return w.out;
}

Replay DecodeReplay(std::string_view bytes) {
  if (bytes.size() > Replay::kMaxBytes)
    throw ReplayError(fmt::format("too large: {} bytes, and a replay is at most {}", bytes.size(), Replay::kMaxBytes));
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
    throw ReplayError("not a replay (it does not start as one)");
  Reader r(bytes.substr(kMagic.size()));
  const int version = r.Byte();
  if (version != Replay::kFormatVersion)
    throw ReplayError(fmt::format("replay format {}, and this game reads format {}", version, Replay::kFormatVersion));
  if (bytes.size() < kMagic.size() + 1 + 8) r.Truncated();
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  std::uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body.size() + i])) << (8 * i);
  if (stored != Fnv64(body)) throw ReplayError("damaged or cut short: its bytes do not match their check");
  // From here the bytes are as written; the checks below still hold a
  // file that was made to pass the check, field by field.
  Reader in(body.substr(kMagic.size() + 1));
  Replay out;
  in.section = "header";
  out.contentVersion = in.Text(64, "content version");
  out.level = in.Text(64, "level name");
  if (!PlainName(out.level)) in.Fail("the level name is not a scene name");
  const std::uint64_t stage = in.Var();
  if (stage > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) in.Fail("the stage is out of range");
  out.stage = static_cast<int>(stage);
  out.stepSeconds = in.F32();
  if (!(out.stepSeconds > 0.0f && out.stepSeconds <= 1.0f)) in.Fail("the physics step length is out of range");
  const std::uint8_t flags = in.Byte();
  if (flags > 1) in.Fail("unknown flags");
  out.interpolated = flags == 1;
  out.gameTime = in.F64();
  out.fixedTime = in.F64();
  out.accumulator = in.F64();
  for (double t : {out.gameTime, out.fixedTime})
    if (!(t >= 0.0 && t < 1e9)) in.Fail("the clock is out of range");
  if (!(out.accumulator >= 0.0 && out.accumulator < 1.0)) in.Fail("the clock is out of range");
  in.section = "seeds";
  const std::size_t seeds = in.Count(Replay::kMaxSeeds, "the number of seeds");
  for (std::size_t i = 0; i < seeds; ++i) {
    Replay::Seed s;
    s.stream = in.Text(32, "stream name");
    s.seed = in.Fixed(8);
    out.seeds.push_back(std::move(s));
  }
  in.section = "result";
  out.place = static_cast<int>(in.Count(63, "the place"));
  out.racers = static_cast<int>(in.Count(64, "the number of racers"));
  if (out.racers < 1 || out.place >= out.racers) in.Fail("the place is not among the racers");
  out.startStep = static_cast<int>(in.Count(Replay::kMaxSteps, "the start step"));
  out.finishStep = static_cast<int>(in.Count(Replay::kMaxSteps, "the finish step"));
  if (out.finishStep < out.startStep) in.Fail("the finish comes before the start");
  out.line = in.Text(kMaxText, "race line");
  in.section = "frames";
  out.frames = ReadFrames(in);
  in.section = "steering";
  const std::size_t steps = in.Count(Replay::kMaxSteps, "the number of steps");
  out.steps.reserve(steps);
  while (out.steps.size() < steps) {
    const std::uint64_t head = in.Var();
    const std::uint64_t run = head >> 1;
    if (run == 0 || run > steps - out.steps.size()) in.Fail("a run that does not fit the steps");
    Replay::Input v;
    v.held = (head & 1) != 0;
    v.steering = in.F32();
    if (!(v.steering >= -1.0f && v.steering <= 1.0f)) in.Fail("a steering value out of -1..1");
    out.steps.insert(out.steps.end(), static_cast<std::size_t>(run), v);
  }
  if (out.finishStep >= static_cast<int>(out.steps.size()) && !out.steps.empty()) in.Fail("the finish lies past the last step");
  if (out.steps.empty() && out.finishStep > 0) in.Fail("the finish lies past the last step");
  in.section = "path";
  const std::size_t kinds = in.Count(Replay::kMaxKinds, "the number of vehicle kinds");
  for (std::size_t i = 0; i < kinds; ++i) {
    out.kinds.push_back(in.Text(64, "vehicle kind"));
    if (!PlainName(out.kinds.back())) in.Fail("a vehicle kind is not a name");
  }
  out.path = ReadRuns<Replay::Pose>(in, Replay::kMaxSteps, "the length of the path", [&] {
    Replay::Pose p;
    p.kind = static_cast<std::uint8_t>(in.Count(kinds == 0 ? 0 : kinds - 1, "a vehicle kind"));
    if (kinds == 0) in.Fail("a path without vehicle kinds");
    return p;
  });
  glm::ivec3 last{0}, lastStep{0};
  for (Replay::Pose& p : out.path) {
    glm::ivec3 step;
    for (int i = 0; i < 3; ++i) {
      const std::int64_t d = in.Signed();
      const std::int64_t s = static_cast<std::int64_t>(lastStep[i]) + d;
      const std::int64_t at = static_cast<std::int64_t>(last[i]) + s;
      if (d < -2 * kMaxPathCoordinate || d > 2 * kMaxPathCoordinate || at < -kMaxPathCoordinate || at > kMaxPathCoordinate)
        in.Fail("a position out of range");
      step[i] = static_cast<int>(s);
      p.at[i] = static_cast<int>(at);
    }
    lastStep = step;
    last = p.at;
  }
  in.section = "check";
  const std::size_t traced = in.Count(Replay::kMaxSteps, "the number of checked steps");
  if (traced != out.steps.size()) in.Fail("the checks do not cover the steps");
  if (in.Left() < traced) in.Truncated();
  out.trace.reserve(traced);
  for (std::size_t i = 0; i < traced; ++i) out.trace.push_back(in.Byte());
  if (in.Left() != 0) in.Fail(fmt::format("{} bytes after the end", in.Left()));
  return out;
}

std::string ResealReplay(std::string_view bytes) {
  std::string out(bytes.substr(0, bytes.size() < 8 ? 0 : bytes.size() - 8));
  const std::uint64_t h = Fnv64(out);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(h >> (8 * i)));
  return out;
}

std::string FormatSeconds(double seconds) { return fmt::format("{:.2f} s", seconds); }
