#pragma once
// Failures of the persistence layer. Both name the file concerned.
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

// The file system refused (no permission, storage full, not a regular file).
class FileAccessError : public Failure {
 public:
  FileAccessError(std::string path, const std::string& what)
      : Failure(path + ": " + what), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The bytes were read but are not what the format allows.
class DataFormatError : public Failure {
 public:
  DataFormatError(std::string source, const std::string& what)
      : Failure(source.empty() ? what : source + ": " + what), source_(std::move(source)) {}
  const std::string& Source() const { return source_; }

 private:
  std::string source_;
};

}  // namespace engine
