#pragma once
// Typed failures. Game code raises these with the fixed messages the design
// names; nothing in the engine catches them, so a failure ends the operation
// in which it arises and reaches whoever drove the frame.
#include <stdexcept>
#include <string>

namespace engine {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An absent object was used (a missing singleton, an unset reference).
class NullReferenceError : public Failure {
 public:
  using Failure::Failure;
};

// An argument had a value outside what the operation accepts.
class ArgumentError : public Failure {
 public:
  ArgumentError(const std::string& message, std::string paramName = {})
      : Failure(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

class ArgumentNullError : public ArgumentError {
 public:
  explicit ArgumentNullError(std::string paramName)
      : ArgumentError("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
};

class ArgumentOutOfRangeError : public ArgumentError {
 public:
  explicit ArgumentOutOfRangeError(const std::string& message = "Specified argument was out of the range of valid values.",
                                   std::string paramName = {})
      : ArgumentError(message, std::move(paramName)) {}
};

class InvalidOperationError : public Failure {
 public:
  using Failure::Failure;
};

// A dictionary was asked for a key it does not hold.
class KeyNotFoundError : public Failure {
 public:
  explicit KeyNotFoundError(const std::string& key)
      : Failure("The given key '" + key + "' was not present in the dictionary.") {}
};

// Bad content: names the file, the object path inside it and the field.
class ContentError : public Failure {
 public:
  ContentError(std::string file, std::string objectPath, std::string field, const std::string& what)
      : Failure(Compose(file, objectPath, field, what)),
        file_(std::move(file)), objectPath_(std::move(objectPath)), field_(std::move(field)) {}
  const std::string& File() const { return file_; }
  const std::string& ObjectPath() const { return objectPath_; }
  const std::string& Field() const { return field_; }

 private:
  static std::string Compose(const std::string& file, const std::string& path, const std::string& field,
                             const std::string& what) {
    std::string s = file.empty() ? std::string("<content>") : file;
    if (!path.empty()) s += ": object '" + path + "'";
    if (!field.empty()) s += ": field '" + field + "'";
    return s + ": " + what;
  }
  std::string file_, objectPath_, field_;
};

}  // namespace engine
