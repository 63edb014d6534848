// The failure kinds of the system. Every failure carries its exact message text;
// argument failures also carry the parameter name and, for out-of-range, the actual value.
//
//   throw Platform::KeyNotFoundException(Platform::Format("A {0} with the given {1} was not found.", "row", "key"));
//   catch (const Platform::Exception& e) { log(e.TypeName(), e.Message()); }
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace Platform {

// Base of every failure kind; what() and Message() give the exact message text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The kind's name as messages and logs print it ("InvalidOperationException").
  virtual const char* TypeName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define PLATFORM_EXCEPTION_KIND(Name, Base)              \
  class Name : public Base {                             \
   public:                                               \
    using Base::Base;                                    \
    const char* TypeName() const noexcept override { return #Name; } \
  }

PLATFORM_EXCEPTION_KIND(InvalidOperationException, Exception);
PLATFORM_EXCEPTION_KIND(KeyNotFoundException, Exception);
PLATFORM_EXCEPTION_KIND(NotSupportedException, Exception);
PLATFORM_EXCEPTION_KIND(NotImplementedException, Exception);
PLATFORM_EXCEPTION_KIND(FormatException, Exception);
PLATFORM_EXCEPTION_KIND(TimeoutException, Exception);
PLATFORM_EXCEPTION_KIND(OperationCanceledException, Exception);
PLATFORM_EXCEPTION_KIND(IOException, Exception);
PLATFORM_EXCEPTION_KIND(InvalidCastException, Exception);
PLATFORM_EXCEPTION_KIND(IndexOutOfRangeException, Exception);

// A file, or a stored object standing in for one, was not there. FileName() names it.
class FileNotFoundException : public IOException {
 public:
  FileNotFoundException(std::string message, std::string fileName)
      : IOException(std::move(message)), fileName_(std::move(fileName)) {}
  const std::string& FileName() const noexcept { return fileName_; }
  const char* TypeName() const noexcept override { return "FileNotFoundException"; }

 private:
  std::string fileName_;
};

// A file was there but could not be read whole. FileName() names it.
class FileLoadException : public IOException {
 public:
  FileLoadException(std::string message, std::string fileName)
      : IOException(std::move(message)), fileName_(std::move(fileName)) {}
  const std::string& FileName() const noexcept { return fileName_; }
  const char* TypeName() const noexcept override { return "FileLoadException"; }

 private:
  std::string fileName_;
};

// An argument was not acceptable. ParamName() names it (may be empty).
class ArgumentException : public Exception {
 public:
  explicit ArgumentException(std::string message, std::string paramName = {})
      : Exception(std::move(message)), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const noexcept { return paramName_; }
  const char* TypeName() const noexcept override { return "ArgumentException"; }

 private:
  std::string paramName_;
};

// A required argument was missing.
class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string paramName, std::string message = "Value cannot be null.")
      : ArgumentException(std::move(message), std::move(paramName)) {}
  const char* TypeName() const noexcept override { return "ArgumentNullException"; }
};

// An argument was outside its allowed range. ActualValue() is its text, when known.
class ArgumentOutOfRangeException : public ArgumentException {
 public:
  explicit ArgumentOutOfRangeException(std::string paramName,
                                       std::string message = "Specified argument was out of the range of valid values.",
                                       std::optional<std::string> actualValue = std::nullopt)
      : ArgumentException(std::move(message), std::move(paramName)), actualValue_(std::move(actualValue)) {}
  const std::optional<std::string>& ActualValue() const noexcept { return actualValue_; }
  const char* TypeName() const noexcept override { return "ArgumentOutOfRangeException"; }

 private:
  std::optional<std::string> actualValue_;
};

#undef PLATFORM_EXCEPTION_KIND

// The kind name and message of any exception, for logs and the unhandled-failure sink.
std::string DescribeException(std::exception_ptr error);

}  // namespace Platform
