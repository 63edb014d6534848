// ZonePin: pins the process's local zone (TZ) for one test and restores it afterwards.
//
//   Platform::Testing::ZonePin pin("JST-9");     // POSIX rule, needs no zone database
//
// Thread rule: create and destroy on the test's thread while no other thread converts times.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Platform::Testing {

class ZonePin final {
 public:
  explicit ZonePin(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZonePin() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZonePin(const ZonePin&) = delete;
  ZonePin& operator=(const ZonePin&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace Platform::Testing
