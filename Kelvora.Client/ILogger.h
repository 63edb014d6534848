// ILogger: where the database client writes its messages (waiting for the service, failed
// column updates). The app sets one through KelvoraClient::SetLogger; there may be none.
//
//   struct ConsoleLogger final : ILogger { void Log(std::string_view m) override { std::puts(m.data()); } };
//
// Thread rule: Log may be called from any thread, also from several at once. Messages never
// carry credentials; they may carry the literal of a failed update.
#pragma once

#include <string_view>

namespace Kelvora::Client {

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Log(std::string_view message) = 0;

 protected:
  ILogger() = default;
  ILogger(const ILogger&) = default;
  ILogger& operator=(const ILogger&) = default;
};

}  // namespace Kelvora::Client
