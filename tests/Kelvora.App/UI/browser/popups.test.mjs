// The app's message popup in a real Chromium: a click on its Close button closes it, and a click
// on the popup over a button of the screen reaches the popup, not the screen. Runs the scene
// program POPUP_PAGE_SCENE and Debian's Chromium (CHROMIUM, /usr/bin/chromium by default)
// through the playwright-core that scripts/setup installs for the page's own browser tests.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../Platform/Web/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const scenePath = process.env.POPUP_PAGE_SCENE;
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
let scene, browser, page, rects;
const lines = [];
const waiters = [];

// Resolves with the first line starting with prefix printed after the first `mark` lines.
function lineAfter(mark, prefix, timeoutMs = 15000) {
  const seen = lines.slice(mark).find(l => l.startsWith(prefix));
  if (seen) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    waiters.push({ mark, prefix, resolve });
    setTimeout(() => reject(new Error(`the scene never printed "${prefix}"`)), timeoutMs).unref();
  });
}

const center = r => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });
// Whether the page shows the text (in one element; its line breaks count as spaces), and
// whether it does not; both run in the page.
const showing = text => [...document.querySelectorAll("div.el")].some(e => e.textContent.replace(/\s+/g, " ") === text);
const notShowing = text => ![...document.querySelectorAll("div.el")].some(e => e.textContent.replace(/\s+/g, " ") === text);
const shows = text => page.evaluate(showing, text);
const until = async (condition, arg) => page.waitForFunction(condition, arg, { timeout: 15000 });

before(async () => {
  assert.ok(scenePath, "POPUP_PAGE_SCENE names the scene program");
  scene = spawn(scenePath, [], { stdio: ["pipe", "pipe", "inherit"] });
  let buffered = "";
  scene.stdout.on("data", chunk => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf("\n")) >= 0) {
      const text = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      lines.push(text);
      for (const w of [...waiters])
        if (text.startsWith(w.prefix) && lines.length > w.mark) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
    }
  });
  rects = JSON.parse((await lineAfter(0, "RECTS ")).slice(6));
  const address = (await lineAfter(0, "ADDRESS ")).slice(8);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  page = await browser.newPage({ viewport: { width: 1080, height: 1920 } });
  await page.goto(address);
  await until(showing, "Service Unavailable");
});

after(async () => {
  if (browser) await browser.close();
  if (scene) { scene.stdin.end(); await new Promise(resolve => scene.on("exit", resolve)); }
});

test("a click on the popup over the screen's button reaches the popup, not the screen", async () => {
  const mark = lines.length;
  const c = center(rects.beneath);
  const [x, y, w, h] = rects.message;
  assert.ok(c.x > x && c.x < x + w && c.y > y && c.y < y + h, "the message lies over the screen's button");
  await page.mouse.click(c.x, c.y);
  await lineAfter(mark, "POPUP_TAP");
  assert.ok(!lines.slice(mark).includes("SCREEN_TAP"), "the screen beneath got the tap");
  assert.ok(await shows("Service Unavailable"), "the popup is still open");
});

test("a click on the Close button closes the popup, and only then does the screen take taps", async () => {
  const mark = lines.length;
  const close = center(rects.close);
  await page.mouse.click(close.x, close.y);
  await lineAfter(mark, "CLOSED");
  await until(notShowing, "Service Unavailable");
  assert.ok(!lines.slice(mark).includes("SCREEN_TAP") && !lines.slice(mark).includes("POPUP_TAP"),
            "the Close button took the tap itself");

  const again = lines.length;
  const c = center(rects.beneath);
  await page.mouse.click(c.x, c.y);
  assert.equal(await lineAfter(again, "SCREEN_TAP"), "SCREEN_TAP");
});
