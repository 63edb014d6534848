/*
 * Keeps records in a map and passes each storage operation through Record, which logs the call and
 * throws the scripted failure if one is set. An operation holds the mutex from its log entry to
 * its result, so the log order matches the order of effects.
 */
#include "Platform/Services/Fakes/FakeProtectedStorage.h"

#include <utility>

#include "Platform/Core/Exceptions.h"

namespace Platform {

// Call with mutex_ held.
void FakeProtectedStorage::Record(std::string call) const {
  // Logged before the failure check, so a call that fails still appears in Calls().
  calls_.push_back(std::move(call));
  if (failure_) {
    auto message = std::move(*failure_);
    // Moving the message out leaves the optional engaged; without this reset, later calls would
    // fail too.
    failure_.reset();
    throw IOException(std::move(message));
  }
}

void FakeProtectedStorage::Write(const std::string& name, std::span<const std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  Record("Write " + name);
  // Checked after Record, so a nameless write is still logged, and a scripted failure takes
  // precedence over this exception.
  if (name.empty()) throw ArgumentException("A protected record needs a name.", "name");
  records_[name].assign(data.begin(), data.end());
}

std::optional<std::vector<std::uint8_t>> FakeProtectedStorage::Read(const std::string& name) const {
  std::lock_guard lock(mutex_);
  Record("Read " + name);
  auto it = records_.find(name);
  if (it == records_.end()) return std::nullopt;
  return it->second;
}

bool FakeProtectedStorage::Exists(const std::string& name) const {
  std::lock_guard lock(mutex_);
  Record("Exists " + name);
  return records_.contains(name);
}

bool FakeProtectedStorage::Delete(const std::string& name) {
  std::lock_guard lock(mutex_);
  Record("Delete " + name);
  return records_.erase(name) != 0;
}

std::vector<std::string> FakeProtectedStorage::Names() const {
  std::lock_guard lock(mutex_);
  Record("Names");
  std::vector<std::string> names;
  // Map iteration yields the names sorted, not in the order written.
  for (const auto& [name, data] : records_) names.push_back(name);
  return names;
}

void FakeProtectedStorage::Clear() {
  std::lock_guard lock(mutex_);
  Record("Clear");
  records_.clear();
}

void FakeProtectedStorage::FailNextCall(std::string message) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(message);
}

std::vector<std::string> FakeProtectedStorage::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace Platform
