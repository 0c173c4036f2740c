#pragma once
// Pictures the game writes (screenshots, charts) as PNG files, through the
// same safe write as the save (FileAccess::WriteAtomically): the picture is
// encoded in memory, written to a temporary file created afresh, synced and
// renamed into place, so a full disk, a link planted in the folder or a
// device named as the target is an error and the old picture stays whole.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// RGBA8 rows top to bottom, `width` x `height`. DataFormatError when the
// sizes cannot be a picture; writing throws FileAccessError (naming the
// file) for that and for every failed write.
std::string EncodePng(int width, int height, const std::uint8_t* rgba);
void WritePngFile(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba);

}  // namespace engine
