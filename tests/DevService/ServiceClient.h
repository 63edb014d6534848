// ServiceClient: plain HTTP calls to the test service of this program's environment, for
// tests that check the protocol at the wire.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"

namespace DevService::Tests {

// Sends HTTP requests to the test service and returns each outcome as a status and raw body.
// Insert, Search and Count build a JSON request and go through Post; Post, Patch and Get hand
// httplib's result to Take, which makes the Answer. Json parses the body at each call and throws
// when it is not JSON, so tests check Status first where a failure is possible.
struct Answer {
  int Status = 0;
  std::string Body;
  [[nodiscard]] nlohmann::json Json() const { return nlohmann::json::parse(Body); }
};

class ServiceClient {
 public:
  ServiceClient() : client_("127.0.0.1", Testing::DevServiceEnvironment::Instance().Port()) {}

  Answer Post(const std::string& path, const std::string& body) {
    return Take(client_.Post(path, body, "application/json"));
  }
  // A std::string body picks the overload above and goes out unchanged, not as a JSON string.
  Answer Post(const std::string& path, const nlohmann::json& body) { return Post(path, body.dump()); }
  Answer Patch(const std::string& path, const nlohmann::json& body) {
    return Take(client_.Patch(path, body.dump(), "application/json"));
  }
  Answer Get(const std::string& path) { return Take(client_.Get(path)); }

  Answer Insert(const std::string& abbr, const std::string& rowString, bool serial) {
    return Post("/database/" + abbr, nlohmann::json{{"rowString", rowString}, {"serial", serial}});
  }
  Answer Search(const std::string& where, const std::vector<std::string>& tables,
                const nlohmann::json& columns = nullptr, const std::string& path = "/search") {
    // Without a column list, "columns" is sent as an explicit null, not left out.
    return Post(path, nlohmann::json{{"whereQuery", where}, {"tables", tables}, {"columns", columns}});
  }
  Answer Count(const std::string& where, const std::vector<std::string>& tables) {
    return Search(where, tables, nullptr, "/search/count");
  }

 private:
  static Answer Take(const httplib::Result& result) {
    // No HTTP response at all gives -1, which no real status equals.
    if (!result) return {-1, "no answer"};
    return {result->status, result->body};
  }

  httplib::Client client_;
};

// A dollar-quoted text literal as the client writes it.
inline std::string Text(const std::string& text, int tag = 4711) {
  char t[16];
  // Tag 12 gives $o0000012$. The text must not contain its own delimiter, which would end the
  // literal early; another tag avoids that.
  std::snprintf(t, sizeof t, "$o%07d$", tag);
  return t + text + t;
}

}  // namespace DevService::Tests
