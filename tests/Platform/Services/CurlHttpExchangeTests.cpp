// The app's libcurl exchange against a loopback peer that holds one answer back.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "tests/Platform/Services/LoopbackServer.h"

namespace Platform {
namespace {

// One request is parked inside the peer while a second runs to completion, then the exchange is
// destroyed with the first still unanswered.
TEST(CurlExchangeConcurrency, ExchangesRunAtOnceAndClosingFailsTheOnesInFlight) {
  // Can be set only once, so the /held handler must run exactly once; a repeated request would
  // make set_value throw.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Testing::LoopbackServer server([&](httplib::Server& s) {
    s.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
      entered.set_value();
      released.wait();
      response.set_content("late", "text/plain");
    });
    s.Get("/quick",
          [](const httplib::Request&, httplib::Response& response) { response.set_content("quick", "text/plain"); });
  });
  // Lets the held answer go before the server stops, whatever the test did.
  struct Releaser {
    std::promise<void>& release;
    // Declared after the server and so destroyed before it. The server's destructor joins its
    // thread, which could not end while the handler still waits.
    ~Releaser() { release.set_value(); }
  } releaser{release};
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

  auto http = std::make_unique<CurlHttpExchange>();
  Task<HttpExchangeResponse> held = http->SendAsync({"GET", base + "/held", {}, {}});
  // Makes sure the held request has reached the peer, so the quick answer proves that one exchange
  // does not queue behind another.
  entered.get_future().wait();
  const HttpExchangeResponse quick = SyncWait(http->SendAsync({"GET", base + "/quick", {}, {}}));
  EXPECT_EQ(quick.StatusCode, 200);
  EXPECT_EQ(quick.Body, "quick");

  // The peer is still holding its answer, so only the closing can complete the held task.
  http.reset();
  try {
    (void)SyncWait(held);
    ADD_FAILURE() << "the held exchange completed";
  } catch (const IOException& e) {
    EXPECT_EQ(e.Message(), "The transport was closed.");
  }
}

}  // namespace
}  // namespace Platform
