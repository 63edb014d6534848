#include "Platform/Web/WebFrontEnd.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/TextLayout.h"
#include "Platform/Web/SceneSnapshot.h"
#include "Platform/Web/internal/Page.h"

namespace Platform {

namespace {

std::string RandomToken() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw InvalidOperationException("No random source for the session token.");
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

struct WebFrontEnd::State {
  int port = 0;
  std::string token;
  httplib::Server server;
  std::thread thread;

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  nlohmann::json shown = nlohmann::json::object();  // what every page shows after the last frame
  Vector2 screen;
  struct Client {
    std::deque<std::string> messages;
  };
  std::vector<std::shared_ptr<Client>> clients;
  std::vector<nlohmann::json> input;
  std::int64_t textSeq = 0;       // the page's number of the last text applied (main thread)
  std::int64_t textSeqShown = 0;  // the one the pages were told

  SceneSnapshot snapshot;  // main thread only

  // Token, origin and host of this page, or 403.
  bool Allowed(const httplib::Request& request, httplib::Response& response) const {
    std::string self = "127.0.0.1:" + std::to_string(port);
    bool ok = request.has_param("token") && SameSecret(request.get_param_value("token"), token);
    if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + self) ok = false;
    if (request.has_header("Host") && request.get_header_value("Host") != self) ok = false;
    if (!ok) {
      response.status = 403;
      response.set_content("Forbidden", "text/plain");
    }
    return ok;
  }

  static std::string Event(const nlohmann::json& message) { return "data: " + message.dump() + "\n\n"; }

  std::string FullState() const {
    return Event({{"reset", true}, {"screen", {screen.X, screen.Y}}, {"elements", shown}, {"textSeq", textSeqShown}});
  }
};

WebFrontEnd::WebFrontEnd(int port, std::string token) : state_(std::make_shared<State>()) {
  state_->port = port;
  state_->token = token.empty() ? RandomToken() : std::move(token);
}

WebFrontEnd::~WebFrontEnd() { Stop(); }

void WebFrontEnd::Start() {
  // The handlers run on the server's threads, which Stop joins before the state goes.
  State* state = state_.get();
  if (state->thread.joinable()) throw InvalidOperationException("The page is already being served.");
  auto& server = state->server;
  server.Get("/", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; font-src 'self'");
    res.set_header("Cache-Control", "no-store");
    res.set_content(internal::WebPage(), "text/html; charset=utf-8");
  });
  server.Get("/font.ttf", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    res.set_content(ReadFile(TextLayout::FontPath(false, false)), "font/ttf");
  });
  server.Get("/events", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    auto client = std::make_shared<State::Client>();
    {
      std::lock_guard lock(state->mutex);
      client->messages.push_back(state->FullState());
      state->clients.push_back(client);
    }
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [state, client](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(state->mutex);
          state->changed.wait_for(lock, std::chrono::seconds(1),
                                  [&] { return state->stopping || !client->messages.empty(); });
          if (state->stopping) return false;
          std::string out;
          if (client->messages.empty()) out = ": idle\n\n";  // notices a closed page
          while (!client->messages.empty()) {
            out += client->messages.front();
            client->messages.pop_front();
          }
          lock.unlock();
          return sink.write(out.data(), out.size());
        },
        [state, client](bool) {
          std::lock_guard lock(state->mutex);
          std::erase(state->clients, client);
        });
  });
  server.Post("/input", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    auto message = nlohmann::json::parse(req.body, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("type") || !message["type"].is_string()) {
      res.status = 400;
      return;
    }
    std::lock_guard lock(state->mutex);
    state->input.push_back(std::move(message));
    res.status = 204;
  });
  if (state->port == 0) {
    state->port = server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0) throw InvalidOperationException("The page cannot be served: no loopback port is free.");
  } else if (!server.bind_to_port("127.0.0.1", state->port)) {
    throw InvalidOperationException(Format("The page cannot be served on 127.0.0.1:{0}.", state->port));
  }
  state->thread = std::thread([state] { state->server.listen_after_bind(); });
}

void WebFrontEnd::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

int WebFrontEnd::Port() const { return state_->port; }
const std::string& WebFrontEnd::Token() const { return state_->token; }
std::string WebFrontEnd::Address() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/?token=" + state_->token;
}

void WebFrontEnd::BeforeFrame() {
  std::vector<nlohmann::json> input;
  {
    std::lock_guard lock(state_->mutex);
    input.swap(state_->input);
  }
  auto number = [](const nlohmann::json& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<float>() : 0.0f;
  };
  for (const auto& message : input) {
    const std::string type = message["type"].get<std::string>();
    Vector2 point{number(message, "x"), number(message, "y")};
    if (type == "click") {
      EventSystem::ClickAt(point);
      Input::InjectMouseButtonDown(0);
    } else if (type == "wheel") {
      if (auto target = Layout::HitTest(point)) {
        PointerEventData data;
        data.Position = point;
        data.ScrollDelta = {number(message, "dx"), number(message, "dy")};
        EventSystem::Scroll(*target, data);
      }
    } else if (type == "key") {
      if (message.value("key", "") == "Escape") Input::InjectKeyDown(KeyCode::Escape);
    } else if (type == "text" || type == "submit") {
      auto selected = EventSystem::CurrentSelectedGameObject();
      auto field = selected ? selected->GetComponent<InputField>() : nullptr;
      if (!field || !field->IsFocused()) continue;
      if (type == "submit") {
        field->DeactivateInputField();
        continue;
      }
      auto value = message.find("value");
      if (value == message.end() || !value->is_string()) continue;
      if (auto seq = message.find("seq"); seq != message.end() && seq->is_number_integer())
        state_->textSeq = seq->get<std::int64_t>();
      // The page's value replaces the field's, typed over the whole text through the field's
      // own rules (limit, content type).
      const auto typed = value->get<std::string>();
      if (typed.empty()) {
        field->SetText("");
      } else {
        field->SetSelection(0, std::numeric_limits<int>::max());
        field->TypeText(typed);
      }
    }
  }
}

std::size_t WebFrontEnd::AfterFrame() {
  auto next = state_->snapshot.Take();
  Vector2 screen = Layout::ScreenSize();
  std::lock_guard lock(state_->mutex);
  nlohmann::json message = nlohmann::json::object();
  auto changes = SceneSnapshot::Diff(state_->shown, next);
  if (!changes.empty()) message["elements"] = std::move(changes);
  if (screen != state_->screen) message["screen"] = {screen.X, screen.Y};
  if (state_->textSeq != state_->textSeqShown) message["textSeq"] = state_->textSeq;
  state_->textSeqShown = state_->textSeq;
  state_->shown = std::move(next);
  state_->screen = screen;
  if (message.empty()) return 0;
  std::string event = State::Event(message);
  for (const auto& client : state_->clients) client->messages.push_back(event);
  state_->changed.notify_all();
  return event.size();
}

}  // namespace Platform
