#include "engine/audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::loudness {
namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two stages of the meters' weighting, made for any sample rate from
// their corner frequencies and Q (the usual high-shelf and high-pass forms).
Biquad Shelf(int rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double a = std::pow(10.0, gainDb / 40.0), w = 2 * std::numbers::pi * f0 / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), sa = 2 * std::sqrt(a) * alpha;
  const double a0 = (a + 1) - (a - 1) * c + sa;
  return {a * ((a + 1) + (a - 1) * c + sa) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
          a * ((a + 1) + (a - 1) * c - sa) / a0, 2 * ((a - 1) - (a + 1) * c) / a0, ((a + 1) - (a - 1) * c - sa) / a0};
}

Biquad HighPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773, w = 2 * std::numbers::pi * f0 / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

float ToLufs(double meanSquare) {
  return meanSquare > 1e-10 ? static_cast<float>(-0.691 + 10.0 * std::log10(meanSquare)) : kSilent;
}

// Mean squares of the weighted sound's 400 ms windows, every 100 ms.
std::vector<double> Windows(const std::vector<float>& samples, int rate) {
  const std::vector<float> w = Weighted(samples, rate);
  const std::size_t window = static_cast<std::size_t>(rate) * 4 / 10, hop = static_cast<std::size_t>(rate) / 10;
  std::vector<double> out;
  if (w.empty() || rate <= 0) return out;
  for (std::size_t start = 0;; start += hop) {
    double sum = 0;
    for (std::size_t i = start; i < std::min(start + window, w.size()); ++i) sum += static_cast<double>(w[i]) * w[i];
    out.push_back(sum / static_cast<double>(window));
    if (start + window >= w.size()) break;
  }
  return out;
}

}  // namespace

std::vector<float> Weighted(const std::vector<float>& samples, int rate) {
  Biquad shelf = Shelf(rate), pass = HighPass(rate);
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(pass.Step(shelf.Step(samples[i])));
  return out;
}

float MomentaryMax(const std::vector<float>& samples, int rate) {
  const std::vector<double> w = Windows(samples, rate);
  return w.empty() ? kSilent : ToLufs(*std::max_element(w.begin(), w.end()));
}

float Integrated(const std::vector<float>& samples, int rate) {
  std::vector<double> w = Windows(samples, rate);
  const double absolute = std::pow(10.0, (-70.0 + 0.691) / 10.0);
  std::erase_if(w, [&](double m) { return m <= absolute; });
  if (w.empty()) return kSilent;
  double mean = 0;
  for (double m : w) mean += m;
  mean /= static_cast<double>(w.size());
  const double relative = mean * std::pow(10.0, -10.0 / 10.0);
  double sum = 0;
  int n = 0;
  for (double m : w)
    if (m > relative) {
      sum += m;
      ++n;
    }
  return n ? ToLufs(sum / n) : kSilent;
}

}  // namespace engine::loudness
