// libFuzzer entry point; the work is in fuzz/harness.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Replay({reinterpret_cast<const char*>(data), size});
  return 0;
}
