/*
 * Supplies the browser side of the front end as one constant string. In its script, a server-sent
 * message is handled in a fixed order: a reset empties the element map, then questions, screen
 * size and the applied text number are taken in, and only then are the element changes drawn. The
 * text number must come before the elements, because apply compares it with sentText to decide
 * whether the engine's value may replace what the user typed. An element's changes are merged into
 * its stored props and it is redrawn from the merged set, so a message may carry only the
 * properties that differ; null removes the element.
 */
#include "Platform/Web/internal/Page.h"

namespace Platform::internal {

// The script keeps one element per engine element and sets only style properties and text
// content from what the service sends: no markup or code from the service is ever run.
const char* WebPage() {
  // The raw string ends at the first closing parenthesis followed by PAGE and a quote, so the page
  // text must not contain that sequence. The literal has static storage, so callers must not free
  // the pointer. Engine coordinates are unscaled: with a 1080 by 1920 screen in a 540 by 960
  // window, scale is 0.5, and a press 100 pixels from the left edge is sent as x 200. Clip
  // rectangles become insets from the element's own edges: x 10, y 20, w 100, h 50 with clip 30,
  // 25, 40, 20 gives top 5, right 40, bottom 25, left 20.
  return R"PAGE(<!doctype html>
<html><head><meta charset="utf-8"><title>Kelvora</title>
<style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#screen { position: absolute; left: 0; top: 0; transform-origin: 0 0; overflow: hidden; background: #fff;
          font-family: "UI", sans-serif; }
.el { position: absolute; box-sizing: border-box; white-space: pre; overflow: visible; }
.options { position: absolute; left: 0; top: 100%; width: 100%; background: #fff; border: 1px solid #888;
           box-sizing: border-box; pointer-events: auto; }
.option { padding: 0 8px; white-space: pre; }
.option.chosen { background: #ddd; }
input.el { border: none; outline: none; padding: 0 4px; background: transparent; font-family: inherit; }
.ask { position: fixed; inset: 0; background: rgba(0,0,0,0.45); display: flex; align-items: center;
       justify-content: center; z-index: 2000000; font-family: "UI", sans-serif; }
.ask .card { background: #fff; padding: 16px; min-width: 60%; max-width: 90%; border-radius: 6px; }
.ask .title { font-weight: bold; margin-bottom: 8px; }
.ask .text { white-space: pre-wrap; margin-bottom: 12px; }
.ask button { margin: 4px; font-size: 16px; }
textarea.el { border: none; outline: none; padding: 0 4px; background: transparent; font-family: inherit;
              resize: none; overflow: hidden; white-space: pre-wrap; }
</style></head>
<body><div id="screen"></div>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token") || "";
const screenDiv = document.getElementById("screen");
const shown = new Map();  // id -> { node, props }
let screenSize = [1080, 1920], scale = 1;
// The service's own font files (the ones the engine measures with), one per style.
for (const [style, weight, italic] of [["", "normal", false], ["b", "bold", false], ["i", "normal", true],
                                       ["bi", "bold", true]]) {
  const face = new FontFace("UI", 'url("font.ttf?style=' + style + "&token=" + encodeURIComponent(token) + '")',
                            { weight, style: italic ? "italic" : "normal" });
  document.fonts.add(face);
  if (style === "") face.load().catch(() => {});
}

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

// A picture: the engine's texture (fetched by its id and version, so a changed picture is a new
// address and an unchanged one comes from the cache), tinted by the colour, cut to the
// sprite's part of it ("uv") and keeping the picture's own transparency.
function drawBox(node, p) {
  const s = node.style;
  const tex = typeof p.tex === "string" && /^t[0-9]+\.[0-9]+$/.test(p.tex) ? p.tex : null;
  if (!tex) {
    s.background = p.c; s.backgroundImage = ""; s.maskImage = ""; s.webkitMaskImage = "";
    return;
  }
  const url = 'url("texture?token=' + encodeURIComponent(token) + "&id=" + tex + '")';
  const uv = Array.isArray(p.uv) && p.uv.length === 4 ? p.uv.map(Number) : [0, 0, 1, 1];
  const uw = Math.max(uv[2] - uv[0], 1e-4), vh = Math.max(uv[3] - uv[1], 1e-4);
  const size = (p.w / uw) + "px " + (p.h / vh) + "px";
  const position = (-uv[0] * p.w / uw) + "px " + (-uv[1] * p.h / vh) + "px";
  const rgba = /^rgba\(([0-9]+),([0-9]+),([0-9]+),([0-9.]+)\)$/.exec(p.c) || [0, 255, 255, 255, 1];
  s.background = "";
  s.backgroundColor = "rgb(" + rgba[1] + "," + rgba[2] + "," + rgba[3] + ")";
  s.backgroundImage = url; s.backgroundBlendMode = "multiply";
  s.backgroundSize = size; s.backgroundPosition = position; s.backgroundRepeat = "no-repeat";
  s.maskImage = url; s.maskSize = size; s.maskPosition = position; s.maskRepeat = "no-repeat";
  s.webkitMaskImage = url; s.webkitMaskSize = size; s.webkitMaskPosition = position; s.webkitMaskRepeat = "no-repeat";
  s.opacity = String(p.a * Number(rgba[4]));
}
// Per line, the styled runs of a rich text, as text nodes only; a run whose sixth entry is a
// string is an inline picture: one box of the run's size showing that texture ("" none yet).
function drawRuns(node, lines) {
  node.textContent = "";
  lines.forEach((runs, i) => {
    if (i > 0) node.appendChild(document.createTextNode("\n"));
    for (const run of runs) {
      const span = document.createElement("span");
      if (typeof run[5] === "string") {
        span.className = "picture";
        const size = (typeof run[3] === "number" ? run[3] : 0) + "px";
        Object.assign(span.style, { display: "inline-block", width: size, height: size, verticalAlign: "bottom",
                                    backgroundSize: "contain", backgroundRepeat: "no-repeat",
                                    backgroundPosition: "center" });
        if (/^t[0-9]+\.[0-9]+$/.test(run[5]))
          span.style.backgroundImage = 'url("texture?token=' + encodeURIComponent(token) + "&id=" + run[5] + '")';
        node.appendChild(span);
        continue;
      }
      span.textContent = String(run[0]);
      if (run[1]) span.style.fontWeight = "bold";
      if (run[2]) span.style.fontStyle = "italic";
      if (typeof run[3] === "number") span.style.fontSize = run[3] + "px";
      if (typeof run[4] === "string") span.style.color = run[4];
      node.appendChild(span);
    }
  });
}
// A text: plain, or the styled runs of a rich text.
function drawText(node, p) {
  if (!Array.isArray(p.r)) { node.textContent = p.t; return; }
  drawRuns(node, p.r);
}
// A dropdown's own option list, below it while the engine has it open.
function drawOptions(id, node, p) {
  node.textContent = "";
  if (!p.open) return;
  const list = document.createElement("div");
  list.className = "options";
  (p.o || []).forEach((text, index) => {
    const option = document.createElement("div");
    option.className = "option" + (index === p.v ? " chosen" : "");
    option.textContent = String(text);
    option.style.fontSize = p.fs + "px";
    option.addEventListener("mousedown", ev => {
      ev.preventDefault(); ev.stopPropagation();
      send({ type: "option", id, index });
    });
    list.appendChild(option);
  });
  node.appendChild(list);
}

function remove(id) {
  const e = shown.get(id);
  if (e) e.node.remove();
  if (e && e.runs) e.runs.remove();
  shown.delete(id);
}
function apply(id, changes) {
  let e = shown.get(id);
  if (!e) {
    // A multi-line field is drawn as a multi-line element, so its lines wrap and Enter types one.
    const node = document.createElement(changes.k === "input" ? (changes.ml ? "textarea" : "input") : "div");
    node.className = "el";
    node.dataset.id = id;
    if (changes.k === "input") {
      node.addEventListener("input", () => send({ type: "text", value: node.value, seq: ++sentText }));
      // The selection goes to the engine as anchor and focus (UTF-16 units of the value).
      const reportSelection = () => {
        if (document.activeElement !== node || node.selectionStart === null) return;
        const back = node.selectionDirection === "backward";
        const anchor = back ? node.selectionEnd : node.selectionStart;
        const focus = back ? node.selectionStart : node.selectionEnd;
        if (node.dataset.anchor === String(anchor) && node.dataset.focus === String(focus)) return;
        node.dataset.anchor = String(anchor); node.dataset.focus = String(focus);
        send({ type: "select", anchor, focus, seq: sentText });
      };
      node.addEventListener("select", reportSelection);
      node.addEventListener("keyup", reportSelection);
      node.addEventListener("mouseup", reportSelection);
      document.addEventListener("selectionchange", reportSelection);
      node.addEventListener("keydown", ev => {
        if (ev.key === "Enter" && !changes.ml) send({ type: "submit" });
        // Tab is the engine's: the field decides where focus goes.
        if (ev.key === "Tab") { ev.preventDefault(); send({ type: "key", key: "Tab" }); }
      });
    }
    screenDiv.appendChild(node);
    e = { node, props: {} };
    shown.set(id, e);
  }
  Object.assign(e.props, changes);
  const p = e.props, s = e.node.style;
  // The object path and, for a control, whether it takes input: what tests and tools find it by.
  if (e.node.dataset.path !== p.p) e.node.dataset.path = p.p;
  if ("i" in p) e.node.dataset.interactable = String(p.i);
  s.left = p.x + "px"; s.top = p.y + "px"; s.width = p.w + "px"; s.height = p.h + "px";
  s.zIndex = String(p.z); s.opacity = String(p.a);
  s.clipPath = Array.isArray(p.clip)
      ? "inset(" + (p.clip[1] - p.y) + "px " + (p.x + p.w - p.clip[0] - p.clip[2]) + "px " +
        (p.y + p.h - p.clip[1] - p.clip[3]) + "px " + (p.clip[0] - p.x) + "px)"
      : "";
  if (p.k === "box") drawBox(e.node, p);
  if (p.k === "text") {
    drawText(e.node, p);
    s.color = p.c; s.fontSize = p.fs + "px"; s.lineHeight = p.lh + "px";
    // The font style of the whole text; its styled runs may add to it.
    s.fontWeight = p.fst === "Bold" || p.fst === "BoldItalic" ? "bold" : "";
    s.fontStyle = p.fst === "Italic" || p.fst === "BoldItalic" ? "italic" : "";
    s.pointerEvents = "none";
  }
  if (p.k === "dropdown") {
    drawOptions(id, e.node, p);
    if (p.open) s.zIndex = "1000000";  // the open list draws over everything
  }
  if (p.k === "input") {
    if (!p.ml) e.node.type = p.pw ? "password" : "text";
    // The field asks for the on-screen keyboard: the page's own input shows the device's.
    e.node.inputMode = p.kb ? "text" : "none";
    e.node.dataset.keyboard = p.kb ? "requested" : "";
    s.fontSize = p.fs + "px";
    if (appliedText >= sentText && e.node.value !== p.v) e.node.value = p.v;
    if (p.f && document.activeElement !== e.node) e.node.focus();
    // The engine's selection (it may move it, as the rich-text controls do), not sent back.
    if (p.f && appliedText >= sentText && Array.isArray(p.sel)) {
      const [anchor, focus] = p.sel.map(Number);
      if (e.node.dataset.anchor !== String(anchor) || e.node.dataset.focus !== String(focus) ||
          e.node.selectionStart !== Math.min(anchor, focus) || e.node.selectionEnd !== Math.max(anchor, focus)) {
        e.node.dataset.anchor = String(anchor); e.node.dataset.focus = String(focus);
        e.node.setSelectionRange(Math.min(anchor, focus), Math.max(anchor, focus),
                                 focus < anchor ? "backward" : "forward");
      }
    }
    if (!p.f && document.activeElement === e.node) e.node.blur();
    // A rich-text field that is not being edited shows its styled runs over the hidden value.
    const styled = !p.f && Array.isArray(p.r);
    if (styled && !e.runs) {
      e.runs = document.createElement("div");
      e.runs.className = "el runs";
      screenDiv.appendChild(e.runs);
    }
    if (e.runs) {
      const r = e.runs.style;
      r.display = styled ? "" : "none";
      r.left = s.left; r.top = s.top; r.width = s.width; r.height = s.height; r.zIndex = s.zIndex;
      r.opacity = s.opacity; r.clipPath = s.clipPath; r.fontSize = s.fontSize; r.pointerEvents = "none";
      r.padding = "0 4px";
      if (styled) drawRuns(e.runs, p.r);
    }
    s.visibility = styled ? "hidden" : "";
  }
  s.pointerEvents = "none";  // the page's own pointer handlers send the pointer to the engine
  if (p.k === "input" && p.f) s.pointerEvents = "auto";
}

// The device's questions (a yes/no dialog, a date or time picker, a picture from the gallery),
// asked over the screen; the texts are set as text only. The first answer from any page counts; the others close theirs.
const asked = new Map();  // id -> overlay
function ask(q) {
  const overlay = document.createElement("div");
  overlay.className = "ask";
  overlay.dataset.ask = q.kind;
  const card = document.createElement("div");
  card.className = "card";
  overlay.appendChild(card);
  const line = (cls, text) => {
    const d = document.createElement("div");
    d.className = cls;
    d.textContent = String(text || "");
    card.appendChild(d);
  };
  const answer = value => {
    overlay.remove();
    asked.delete(q.id);
    send({ type: "answer", id: q.id, value });
  };
  const button = (label, value) => {
    const b = document.createElement("button");
    b.textContent = String(label);
    b.addEventListener("click", () => answer(value));
    card.appendChild(b);
  };
  if (q.kind === "dialog") {
    line("title", q.title);
    line("text", q.text);
    for (const label of q.buttons || []) button(label, String(label));
    button("Cancel", null);
  } else if (q.kind === "image") {
    // The gallery: a file chosen here goes to the engine as it is, which decodes it.
    line("title", "Choose a picture");
    const input = document.createElement("input");
    input.type = "file";
    input.accept = "image/png,image/jpeg";
    input.addEventListener("change", () => {
      const file = input.files && input.files[0];
      if (!file) return;
      overlay.remove();
      asked.delete(q.id);
      const cancel = () => send({ type: "answer", id: q.id, value: null });
      queue = queue.then(() => fetch("file?token=" + encodeURIComponent(token) + "&id=" + q.id,
                                     { method: "POST", body: file }))
                   .then(r => { if (!r.ok) return cancel(); }, cancel);
    });
    card.appendChild(input);
    button("Cancel", null);
  } else {
    const input = document.createElement("input");
    input.type = q.kind === "time" ? "time" : q.kind === "datetime" ? "datetime-local" : "date";
    if (typeof q.value === "string") input.value = q.value;
    card.appendChild(input);
    const ok = document.createElement("button");
    ok.textContent = "OK";
    ok.addEventListener("click", () => { if (input.value) answer(input.value); });
    card.appendChild(ok);
    button("Cancel", null);
  }
  overlay.addEventListener("mousedown", ev => ev.stopPropagation());
  asked.set(q.id, overlay);
  document.body.appendChild(overlay);
}

const events = new EventSource("events?token=" + encodeURIComponent(token));
events.onmessage = ev => {
  const message = JSON.parse(ev.data);
  if (message.reset) for (const id of [...shown.keys()]) remove(id);
  if (message.ask) ask(message.ask);
  if (message.answered !== undefined && asked.has(message.answered)) {
    asked.get(message.answered).remove();
    asked.delete(message.answered);
  }
  if (message.screen) { screenSize = message.screen; fit(); }
  if (typeof message.textSeq === "number") appliedText = message.textSeq;
  for (const [id, changes] of Object.entries(message.elements || {})) {
    if (changes === null) remove(id); else apply(id, changes);
  }
  syncInputs();
  // What each numbered press reached, told with the frame it led to (drawn above).
  for (const tap of message.tapped || []) (window.kelvoraTaps ||= {})[tap.n] = tap.p;
  window.kelvoraFrames = (window.kelvoraFrames || 0) + 1;
};

let dragFrom = null;
screenDiv.addEventListener("mousedown", ev => {
  if (ev.target.tagName === "INPUT" || ev.target.tagName === "TEXTAREA") return;  // the focused field's own
  ev.preventDefault();
  dragFrom = pointOf(ev);
  window.kelvoraPresses = (window.kelvoraPresses || 0) + 1;
  send(Object.assign({ type: "click", n: window.kelvoraPresses }, dragFrom));
});
// A drag moves the slider it began on, the reorderable list element it began on, or scrolls the
// scroll view it began in; the release drops a dragged element.
addEventListener("mousemove", ev => {
  if (dragFrom && !(ev.buttons & 1)) { dragFrom = null; send({ type: "release" }); return; }
  if (!dragFrom) return;
  const at = pointOf(ev);
  send({ type: "drag", x: at.x, y: at.y, dx: at.x - dragFrom.x, dy: at.y - dragFrom.y });
  dragFrom = at;
});
addEventListener("mouseup", () => {
  if (dragFrom) send({ type: "release" });
  dragFrom = null;
});
screenDiv.addEventListener("wheel", ev => {
  ev.preventDefault();
  send(Object.assign({ type: "wheel", dx: 0, dy: ev.deltaY < 0 ? 1 : -1 }, pointOf(ev)));
}, { passive: false });
addEventListener("keydown", ev => {
  if (ev.key === "Escape") send({ type: "key", key: "Escape" });
  if (ev.key === "Tab" && ev.target.tagName !== "INPUT" && ev.target.tagName !== "TEXTAREA") {
    ev.preventDefault();
    send({ type: "key", key: "Tab" });
  }
});
fit();
</script></body></html>
)PAGE";
}

}  // namespace Platform::internal
