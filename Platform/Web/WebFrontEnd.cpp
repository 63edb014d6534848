#include "Platform/Web/WebFrontEnd.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/TextLayout.h"
#include "Platform/Media/Texture.h"
#include "Platform/Media/WarningSink.h"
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

// Sets a slider from where the pointer is along it (left is its minimum).
// Where a dragged element goes for a pointer at `point`: after every other element whose middle
// lies above the pointer (screen y grows downwards).
int ElementIndexAt(const ReorderableList& list, Vector2 point) {
  int index = 0;
  const auto dragged = list.DraggedElement();
  for (const auto& element : list.Content()->Children()) {
    const auto rect = element->GetComponent<RectTransform>();
    if (element == dragged || !rect || !element->ActiveSelf()) continue;
    const auto screen = rect->ScreenRect();
    if (screen.Y + screen.Height / 2 < point.Y) ++index;
  }
  return index;
}

void Slide(Slider& slider, Vector2 point) {
  auto rect = slider.GetComponent<RectTransform>();
  if (!rect) return;
  Rect screen = rect->ScreenRect();
  if (screen.Width > 0) slider.SetNormalizedValue(std::clamp((point.X - screen.X) / screen.Width, 0.0f, 1.0f));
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

  // The pictures the pages show, as PNG, by "id.version" (a new version is a new key, so the
  // page may cache each one for good).
  std::unordered_map<std::string, std::shared_ptr<const std::string>> pictures;

  // The questions asked and not yet answered, by number (main thread, but for `answered`).
  std::map<std::int64_t, TaskCompletionSource<std::optional<std::string>>> questions;
  std::int64_t lastQuestion = 0;
  bool pagesLeft = false;  // the last page closed with questions open (set by the server threads)

  SceneSnapshot snapshot;             // main thread only
  std::weak_ptr<GameObject> pressed;  // what the last press reached (main thread)
  // The numbered presses of this frame and the object each reached ("" for none), told to the
  // pages with the frame they led to (main thread).
  nlohmann::json taps = nlohmann::json::array();
  std::weak_ptr<ReorderableList> dragging;  // the list whose element the pointer drags (main thread)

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
    res.set_header(
        "Content-Security-Policy",
        "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; font-src 'self'; img-src 'self'");
    res.set_header("Cache-Control", "no-store");
    res.set_content(internal::WebPage(), "text/html; charset=utf-8");
  });
  server.Get("/font.ttf", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    const std::string style = req.get_param_value("style");
    res.set_content(
        ReadFile(TextLayout::FontPath(style.find('b') != std::string::npos, style.find('i') != std::string::npos)),
        "font/ttf");
  });
  server.Get("/texture", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    std::shared_ptr<const std::string> png;
    {
      std::lock_guard lock(state->mutex);
      auto it = state->pictures.find(req.get_param_value("id"));
      if (it != state->pictures.end()) png = it->second;
    }
    if (!png) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "private, max-age=31536000, immutable");
    res.set_content(*png, "image/png");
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
          if (state->clients.empty()) state->pagesLeft = true;
        });
  });
  // A picture chosen in the page for an image question: its bytes as the body, the question's
  // number as "id". It goes to the main thread with the other input, as that question's answer.
  server.Post("/file", [state](const httplib::Request& req, httplib::Response& res) {
    if (!state->Allowed(req, res)) return;
    std::int64_t id = 0;
    const std::string text = req.get_param_value("id");
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
      res.status = 400;
      return;
    }
    std::lock_guard lock(state->mutex);
    state->input.push_back({{"type", "answer"}, {"id", id}, {"value", req.body}});
    res.status = 204;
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
  server.set_payload_max_length(MaxFileBytes);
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
  // Nobody is left to answer.
  auto open = std::move(state_->questions);
  state_->questions.clear();
  for (auto& [id, question] : open) question.TrySetResult(std::nullopt);
}

bool WebFrontEnd::Connected() const {
  std::lock_guard lock(state_->mutex);
  return !state_->stopping && !state_->clients.empty();
}

Task<std::optional<std::string>> WebFrontEnd::Ask(const nlohmann::json& question) {
  TaskCompletionSource<std::optional<std::string>> answer;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping || state_->clients.empty()) return Task<std::optional<std::string>>::FromResult(std::nullopt);
    const auto id = ++state_->lastQuestion;
    nlohmann::json asked = question;
    asked["id"] = id;
    const std::string event = State::Event({{"ask", std::move(asked)}});
    for (const auto& client : state_->clients) client->messages.push_back(event);
    state_->pagesLeft = false;
    state_->questions.emplace(id, answer);
  }
  state_->changed.notify_all();
  return answer.GetTask();
}

Task<std::shared_ptr<Texture>> WebFrontEnd::PickImage() {
  const auto asking = Ask({{"kind", "image"}});
  const auto file = co_await asking;
  if (!file) co_return nullptr;
  auto picture = std::make_shared<Texture>(1, 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->data());
  if (!picture->LoadImage(std::span<const std::uint8_t>(bytes, file->size()))) {
    WarningSink::Write("The chosen file is no PNG or JPEG picture; the pick is cancelled.");
    co_return nullptr;
  }
  co_return picture;
}

int WebFrontEnd::Port() const { return state_->port; }
const std::string& WebFrontEnd::Token() const { return state_->token; }
std::string WebFrontEnd::Address() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/?token=" + state_->token;
}

void WebFrontEnd::BeforeFrame() {
  std::vector<nlohmann::json> input;
  bool pagesLeft = false;
  {
    std::lock_guard lock(state_->mutex);
    input.swap(state_->input);
    pagesLeft = state_->pagesLeft && state_->clients.empty();
    state_->pagesLeft = false;
  }
  const auto answer = [this](std::int64_t id, std::optional<std::string> value) {
    const auto found = state_->questions.find(id);
    if (found == state_->questions.end()) return;  // answered already, by another page
    auto question = std::move(found->second);
    state_->questions.erase(found);
    question.TrySetResult(std::move(value));
    // The other pages close it.
    std::lock_guard lock(state_->mutex);
    const std::string event = State::Event({{"answered", id}});
    for (const auto& client : state_->clients) client->messages.push_back(event);
    state_->changed.notify_all();
  };
  auto number = [](const nlohmann::json& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<float>() : 0.0f;
  };
  for (const auto& message : input) {
    const std::string type = message["type"].get<std::string>();
    Vector2 point{number(message, "x"), number(message, "y")};
    if (type == "answer") {
      const auto id = message.find("id");
      const auto value = message.find("value");
      if (id == message.end() || !id->is_number_integer()) continue;
      answer(id->get<std::int64_t>(),
             value != message.end() && value->is_string() ? std::optional<std::string>(value->get<std::string>())
                                                          : std::nullopt);
    } else if (type == "click" || type == "release") {
      // A press or a release ends the element drag in progress: the element drops where it is.
      if (auto list = state_->dragging.lock(); list && list->Exists()) list->EndDrag();
      state_->dragging.reset();
      if (type == "release") continue;
      auto hit = EventSystem::ClickAt(point);
      if (const auto n = message.find("n"); n != message.end() && n->is_number_integer())
        state_->taps.push_back({{"n", *n}, {"p", hit ? hit->Path() : std::string()}});
      Input::InjectMouseButtonDown(0);
      state_->pressed = hit;
      if (auto slider = hit ? hit->GetComponentInParent<Slider>() : nullptr) Slide(*slider, point);
    } else if (type == "drag") {
      // A drag moves the slider it began on, or scrolls the scroll view it began in, by the
      // pointer's movement.
      auto from = state_->pressed.lock();
      if (!from) continue;
      // A drag that starts on an element of a reorderable list moves the element under the
      // pointer; the list reports the drop when the pointer is released.
      if (auto list = from->GetComponentInParent<ReorderableList>();
          list && (list->IsDragging() || list->BeginDrag(*from))) {
        state_->dragging = list;
        list->DragTo(ElementIndexAt(*list, point));
        continue;
      }
      if (auto slider = from->GetComponentInParent<Slider>()) {
        Slide(*slider, point);
      } else if (auto scroll = from->GetComponentInParent<ScrollRect>()) {
        float sensitivity = scroll->ScrollSensitivity() > 0 ? scroll->ScrollSensitivity() : 1;
        PointerEventData data;
        data.Position = point;
        data.ScrollDelta = {-number(message, "dx") / sensitivity, number(message, "dy") / sensitivity};
        EventSystem::Scroll(*scroll->Owner(), data);
      }
    } else if (type == "option") {
      auto dropdown = std::dynamic_pointer_cast<Dropdown>(state_->snapshot.Find(message.value("id", "")));
      auto index = message.find("index");
      if (dropdown && dropdown->IsExpanded() && index != message.end() && index->is_number_integer() &&
          index->get<std::int64_t>() >= 0 &&
          index->get<std::int64_t>() < static_cast<std::int64_t>(dropdown->Options().size()))
        dropdown->ChooseOption(static_cast<int>(index->get<std::int64_t>()));
    } else if (type == "wheel") {
      if (auto target = Layout::HitTest(point)) {
        PointerEventData data;
        data.Position = point;
        data.ScrollDelta = {number(message, "dx"), number(message, "dy")};
        EventSystem::Scroll(*target, data);
      }
    } else if (type == "key") {
      const auto key = message.value("key", "");
      if (key == "Escape") Input::InjectKeyDown(KeyCode::Escape);
      if (key == "Tab") Input::InjectKeyDown(KeyCode::Tab);
    } else if (type == "select") {
      // The page's selection in the focused field, after the texts sent before it.
      auto selected = EventSystem::CurrentSelectedGameObject();
      auto field = selected ? selected->GetComponent<InputField>() : nullptr;
      auto anchor = message.find("anchor");
      auto focus = message.find("focus");
      if (!field || !field->IsFocused() || anchor == message.end() || focus == message.end() ||
          !anchor->is_number_integer() || !focus->is_number_integer())
        continue;
      auto clamp = [](const nlohmann::json& v) {
        return static_cast<int>(std::clamp<std::int64_t>(v.get<std::int64_t>(), 0, std::numeric_limits<int>::max()));
      };
      if (clamp(*anchor) != field->SelectionAnchor() || clamp(*focus) != field->SelectionFocus())
        field->SetSelection(clamp(*anchor), clamp(*focus));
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
  // The last page closed: its open questions are answered with none, so no caller waits on them.
  if (pagesLeft) {
    auto open = std::move(state_->questions);
    state_->questions.clear();
    for (auto& [id, question] : open) question.TrySetResult(std::nullopt);
  }
}

std::size_t WebFrontEnd::AfterFrame() {
  auto next = state_->snapshot.Take();
  Vector2 screen = Layout::ScreenSize();
  // The pictures this frame shows: the ones already encoded are kept, new versions encoded.
  std::unordered_map<std::string, std::shared_ptr<const std::string>> pictures;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [key, texture] : state_->snapshot.Textures())
      if (auto it = state_->pictures.find(key); it != state_->pictures.end()) pictures.emplace(key, it->second);
  }
  for (const auto& [key, texture] : state_->snapshot.Textures()) {
    if (pictures.contains(key)) continue;
    auto png = texture->EncodeToPNG();
    pictures.emplace(key, std::make_shared<const std::string>(png.begin(), png.end()));
  }
  std::lock_guard lock(state_->mutex);
  state_->pictures = std::move(pictures);
  nlohmann::json message = nlohmann::json::object();
  auto changes = SceneSnapshot::Diff(state_->shown, next);
  if (!changes.empty()) message["elements"] = std::move(changes);
  if (screen != state_->screen) message["screen"] = {screen.X, screen.Y};
  if (state_->textSeq != state_->textSeqShown) message["textSeq"] = state_->textSeq;
  if (!state_->taps.empty()) message["tapped"] = std::exchange(state_->taps, nlohmann::json::array());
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
