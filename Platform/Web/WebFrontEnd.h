// WebFrontEnd: draws the app in a browser page served on 127.0.0.1, and feeds the page's
// pointer, wheel, key and text input back into the engine.
//
//   WebFrontEnd web;                     // a random port and session token
//   web.Start();
//   std::puts(web.Address().c_str());    // http://127.0.0.1:PORT/?token=...
//   while (running) {
//     web.BeforeFrame();                 // the page's input, for this frame
//     Engine::Instance().Tick(dt);
//     web.AfterFrame();                  // what changed, to every open page
//   }
//
// The page keeps absolutely positioned elements at the rectangles the layout pass computed
// (see SceneSnapshot). A page that connects gets the whole current state, then after each
// frame only what changed, as server-sent events; a frame that changed nothing sends nothing.
// Input comes back by POST: a click at a point reaches what Layout::HitTest finds there, a
// wheel scrolls what is under the pointer, Escape is the back key, and text goes to the focused
// input field through its own typing rules (character limit, content type); Enter ends the edit.
// The focused field's selection comes back too, as anchor and focus. A rich-text field that is
// not being edited is shown through its styled runs (inline pictures as boxes of their texture).
// While a page is connected, the device's own questions are asked in it: Ask shows a dialog
// ({"kind": "dialog", "title", "text", "buttons": [...]}, answered with the button's label) or a
// picker ({"kind": "date" | "time" | "datetime", "value"}, answered with "yyyy-mm-dd", "hh:mm"
// or "yyyy-mm-ddThh:mm") over the screen; a dismissal, a closed page or Stop answer none.
// PickImage asks for a picture ({"kind": "image"}): the page offers a file chooser and sends
// the chosen file's bytes (POST /file?id=N, at most MaxFileBytes); the engine decodes them.
// Safety: the server binds 127.0.0.1 only; every request must carry the session token and come
// from this page's own origin and host, or it is refused with 403. The page shows the service's
// texts as text only and runs no code it is sent.
//
// Thread rule: BeforeFrame and AfterFrame on the engine's main thread; the server runs on its
// own threads and shares only queues with them. Ownership: owns the server; stops it when
// destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"

namespace Platform {

class Texture;

class WebFrontEnd final {
 public:
  // port 0 picks a free one; an empty token is replaced by a random one.
  explicit WebFrontEnd(int port = 0, std::string token = {});
  ~WebFrontEnd();
  WebFrontEnd(const WebFrontEnd&) = delete;
  WebFrontEnd& operator=(const WebFrontEnd&) = delete;

  // Starts serving; throws InvalidOperationException when the address cannot be bound or it
  // already serves.
  void Start();
  void Stop();
  [[nodiscard]] int Port() const;
  [[nodiscard]] const std::string& Token() const;
  [[nodiscard]] std::string Address() const;

  // Applies the input the page sent since the last frame.
  void BeforeFrame();
  // Sends what the frame changed; answers the bytes sent to each page (0 when nothing changed).
  std::size_t AfterFrame();

  // Whether a page is open now.
  [[nodiscard]] bool Connected() const;
  // Asks the open pages (see above); the first answer counts, and the others close. Completes
  // on the main thread (in BeforeFrame); at once with none when no page is open.
  [[nodiscard]] Task<std::optional<std::string>> Ask(const nlohmann::json& question);
  // Asks the open pages for a picture file. Completes with the decoded PNG or JPEG picture, or
  // null when the pick was cancelled, no page is open, or the file is no such picture (then
  // with a warning to WarningSink, the decoder's and one saying the pick is cancelled).
  [[nodiscard]] Task<std::shared_ptr<Texture>> PickImage();

  // The largest request the page may send (a picture file; larger ones are refused with 413).
  static constexpr std::size_t MaxFileBytes = std::size_t{32} << 20;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Platform
