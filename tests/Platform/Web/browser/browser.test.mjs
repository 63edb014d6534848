// The web front end in a real Chromium: the page draws the engine's rectangles, and clicks,
// typing, the wheel and Escape reach the engine. Runs the scene program WEB_TEST_SCENE and
// Debian's Chromium (CHROMIUM, /usr/bin/chromium by default) through playwright-core.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { inflateSync } from "node:zlib";
import { chromium } from "playwright-core";

const scenePath = process.env.WEB_TEST_SCENE;
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
let scene, browser, page, address, rects;
const lines = [];
const waiters = [];

// Resolves with the first line of the scene's output that starts with prefix (seen or to come).
function line(prefix, timeoutMs = 15000) {
  const seen = lines.find(l => l.startsWith(prefix));
  if (seen) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    const waiter = { prefix, resolve };
    waiters.push(waiter);
    setTimeout(() => reject(new Error(`the scene never printed "${prefix}"`)), timeoutMs).unref();
  });
}

// The RGBA pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? out[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      out[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  return { at: (x, y) => Array.from(out.subarray((y * width + x) * channels, (y * width + x) * channels + 3)) };
}

const isRed = ([r, g, b]) => r > 200 && g < 60 && b < 60;
const center = r => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });
const shownText = () => page.evaluate(() => [...document.querySelectorAll("div.el")].map(e => e.textContent).join("|"));
const until = async condition => page.waitForFunction(condition, null, { timeout: 15000 });

before(async () => {
  assert.ok(scenePath, "WEB_TEST_SCENE names the scene program");
  scene = spawn(scenePath, [], { stdio: ["pipe", "pipe", "inherit"] });
  let buffered = "";
  scene.stdout.on("data", chunk => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf("\n")) >= 0) {
      const text = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      lines.push(text);
      for (const w of [...waiters]) if (text.startsWith(w.prefix)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
    }
  });
  rects = JSON.parse((await line("RECTS ")).slice(6));
  address = (await line("ADDRESS ")).slice(8);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  page = await browser.newPage({ viewport: { width: 480, height: 800 } });
  await page.goto(address);
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Save"));
});

after(async () => {
  if (browser) await browser.close();
  if (scene) { scene.stdin.end(); await new Promise(resolve => scene.on("exit", resolve)); }
});

test("requests without the session token or from another origin are refused", async () => {
  const base = address.slice(0, address.indexOf("?"));
  assert.equal((await fetch(base)).status, 403);
  assert.equal((await fetch(base + "events")).status, 403);
  assert.equal((await fetch(address, { headers: { Origin: "http://elsewhere.example" } })).status, 403);
  assert.equal((await fetch(address)).status, 200);
});

test("the button's colour fills its computed rectangle and its label's pixels lie inside the label's", async () => {
  const shot = decodePng(await page.screenshot());
  const [x, y, w, h] = rects.save;
  assert.ok(isRed(shot.at(Math.round(x + 3), Math.round(y + 3))), "red at the button's corner");
  assert.ok(isRed(shot.at(Math.round(x + w - 4), Math.round(y + h - 4))), "red at the opposite corner");
  assert.ok(!isRed(shot.at(Math.round(x - 3), Math.round(y + h / 2))), "not red left of it");
  let labelPixels = 0;
  const [lx, ly, lw, lh] = rects.label;
  for (let py = Math.ceil(ly); py < ly + lh; ++py)
    for (let px = Math.ceil(lx); px < lx + lw; ++px) if (!isRed(shot.at(px, py))) ++labelPixels;
  assert.ok(labelPixels > 20, `the label draws inside its rectangle (${labelPixels} pixels)`);
});

test("a click in the page raises the button's click in the engine", async () => {
  const c = center(rects.save);
  await page.mouse.click(c.x, c.y);
  assert.equal(await line("CLICK 1"), "CLICK 1");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Clicked 1"));
});

test("typing into the input field reaches the field, its limit and its end-edit", async () => {
  const c = center(rects.name);
  await page.mouse.click(c.x, c.y);
  await until(() => document.activeElement && document.activeElement.tagName === "INPUT");
  await page.keyboard.type("Ada Lovelace of London");
  await page.keyboard.press("Enter");
  // The engine's character limit (12) holds.
  assert.equal(await line("END_EDIT "), "END_EDIT Ada Lovelace");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Name: Ada Lovelace"));
});

test("the wheel scrolls the scroll view", async () => {
  const c = center(rects.list);
  const before = await page.evaluate(() => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top);
  await page.mouse.move(c.x, c.y);
  await page.mouse.wheel(0, 120);
  await line("SCROLL ");
  await until(top => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top !== top, before);
});

test("Escape goes back, and a reloaded page shows the same state", async () => {
  await page.keyboard.press("Escape");
  await line("BACK");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Back pressed"));
  const shown = await shownText();
  await page.reload();
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Back pressed"));
  assert.equal(await shownText(), shown);
});
