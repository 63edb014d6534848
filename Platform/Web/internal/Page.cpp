#include "Platform/Web/internal/Page.h"

namespace Platform::internal {

// The script keeps one element per engine element and sets only style properties and text
// content from what the service sends: no markup or code from the service is ever run.
const char* WebPage() {
  return R"PAGE(<!doctype html>
<html><head><meta charset="utf-8"><title>Kelvora</title>
<style>
@font-face { font-family: "UI"; src: url("font.ttf?token=TOKEN") format("truetype"); }
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#screen { position: absolute; left: 0; top: 0; transform-origin: 0 0; overflow: hidden; background: #fff;
          font-family: "UI", sans-serif; }
.el { position: absolute; box-sizing: border-box; white-space: pre; overflow: visible; }
input.el { border: none; outline: none; padding: 0 4px; background: transparent; font-family: inherit; }
</style></head>
<body><div id="screen"></div>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token") || "";
const screenDiv = document.getElementById("screen");
const shown = new Map();  // id -> { node, props }
let screenSize = [1080, 1920], scale = 1;
document.querySelector("style").textContent =
    document.querySelector("style").textContent.replace("TOKEN", encodeURIComponent(token));

function fit() {
  scale = Math.min(innerWidth / screenSize[0], innerHeight / screenSize[1]);
  screenDiv.style.width = screenSize[0] + "px";
  screenDiv.style.height = screenSize[1] + "px";
  screenDiv.style.transform = "scale(" + scale + ")";
}
addEventListener("resize", fit);

// Input goes out one message at a time, so the engine gets it in the order it happened.
let queue = Promise.resolve();
function send(message) {
  queue = queue.then(() => fetch("input?token=" + encodeURIComponent(token),
                                 { method: "POST", headers: { "Content-Type": "application/json" },
                                   body: JSON.stringify(message) }))
               .catch(() => {});
  return queue;
}
// A field shows what the user typed until the engine has applied all of it (it reports the
// last text it applied); then the engine's value, with its character limit and content type,
// wins.
let sentText = 0, appliedText = 0;
function syncInputs() {
  if (appliedText < sentText) return;
  for (const e of shown.values())
    if (e.props.k === "input" && e.node.value !== e.props.v) e.node.value = e.props.v;
}
function pointOf(event) {
  const box = screenDiv.getBoundingClientRect();
  return { x: (event.clientX - box.left) / scale, y: (event.clientY - box.top) / scale };
}

function remove(id) {
  const e = shown.get(id);
  if (e) e.node.remove();
  shown.delete(id);
}
function apply(id, changes) {
  let e = shown.get(id);
  if (!e) {
    const node = document.createElement(changes.k === "input" ? "input" : "div");
    node.className = "el";
    node.dataset.id = id;
    if (changes.k === "input") {
      node.addEventListener("input", () => send({ type: "text", value: node.value, seq: ++sentText }));
      node.addEventListener("keydown", ev => { if (ev.key === "Enter") send({ type: "submit" }); });
    }
    screenDiv.appendChild(node);
    e = { node, props: {} };
    shown.set(id, e);
  }
  Object.assign(e.props, changes);
  const p = e.props, s = e.node.style;
  s.left = p.x + "px"; s.top = p.y + "px"; s.width = p.w + "px"; s.height = p.h + "px";
  s.zIndex = String(p.z); s.opacity = String(p.a);
  s.clipPath = Array.isArray(p.clip)
      ? "inset(" + (p.clip[1] - p.y) + "px " + (p.x + p.w - p.clip[0] - p.clip[2]) + "px " +
        (p.y + p.h - p.clip[1] - p.clip[3]) + "px " + (p.clip[0] - p.x) + "px)"
      : "";
  if (p.k === "box") s.background = p.c;
  if (p.k === "text") {
    e.node.textContent = p.t;
    s.color = p.c; s.fontSize = p.fs + "px"; s.lineHeight = p.lh + "px";
    s.pointerEvents = "none";
  }
  if (p.k === "input") {
    e.node.type = p.pw ? "password" : "text";
    s.fontSize = p.fs + "px";
    if (appliedText >= sentText && e.node.value !== p.v) e.node.value = p.v;
    if (p.f && document.activeElement !== e.node) e.node.focus();
    if (!p.f && document.activeElement === e.node) e.node.blur();
  }
  if (p.k !== "text") s.pointerEvents = "none";
  if (p.k === "input" && p.f) s.pointerEvents = "auto";
}

const events = new EventSource("events?token=" + encodeURIComponent(token));
events.onmessage = ev => {
  const message = JSON.parse(ev.data);
  if (message.reset) for (const id of [...shown.keys()]) remove(id);
  if (message.screen) { screenSize = message.screen; fit(); }
  if (typeof message.textSeq === "number") appliedText = message.textSeq;
  for (const [id, changes] of Object.entries(message.elements || {})) {
    if (changes === null) remove(id); else apply(id, changes);
  }
  syncInputs();
  window.kelvoraFrames = (window.kelvoraFrames || 0) + 1;
};

screenDiv.addEventListener("mousedown", ev => {
  if (ev.target.tagName === "INPUT") return;  // the focused field handles its own pointer
  ev.preventDefault();
  send(Object.assign({ type: "click" }, pointOf(ev)));
});
screenDiv.addEventListener("wheel", ev => {
  ev.preventDefault();
  send(Object.assign({ type: "wheel", dx: 0, dy: ev.deltaY < 0 ? 1 : -1 }, pointOf(ev)));
}, { passive: false });
addEventListener("keydown", ev => { if (ev.key === "Escape") send({ type: "key", key: "Escape" }); });
fit();
</script></body></html>
)PAGE";
}

}  // namespace Platform::internal
