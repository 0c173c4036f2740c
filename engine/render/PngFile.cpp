#include "engine/render/PngFile.h"

#include <climits>

#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

void Collect(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(int width, int height, const std::uint8_t* rgba) {
  // The encoder counts bytes in int.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height * 4 > INT_MAX / 2)
    throw DataFormatError("", "cannot encode " + std::to_string(width) + "x" + std::to_string(height) +
                                  " pixels as a PNG");
  std::string out;
  if (!stbi_write_png_to_func(Collect, &out, width, height, 4, rgba, width * 4) || out.empty())
    throw DataFormatError("", "the PNG encoder failed");
  return out;
}

void WritePngFile(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba) {
  std::string bytes;
  try {
    bytes = EncodePng(width, height, rgba);
  } catch (const DataFormatError& e) {
    throw FileAccessError(path.string(), e.what());
  }
  FileAccess::WriteAtomically(path, bytes);
}

}  // namespace engine
