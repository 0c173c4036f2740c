#pragma once
// JSON from outside the program (content files, saves) is parsed with a
// bound on its nesting: the parser itself copes with any depth, but every
// reader that walks, copies or prints the value recurses, so a file of a
// million brackets would overflow the stack long after it parsed. The bound
// is checked on the text, before anything is built.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Far deeper than any real content (a scene's deepest object sits about 20
// levels down) and far shallower than what exhausts a thread's stack.
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in `text`, counted up to
// `stopAbove` + 1 (the scan ends there). Brackets inside strings do not count.
int JsonNestingDepth(std::string_view text, int stopAbove = kMaxJsonDepth);

// A JSON value shown in a message: its type and, for short scalars, the
// value itself; never the whole of a large or deep value.
std::string DescribeJsonValue(const nlohmann::json& value);

}  // namespace engine
