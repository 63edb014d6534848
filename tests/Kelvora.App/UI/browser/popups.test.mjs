// The app's message popup in a real Chromium: a click on its Close button closes it, and a click
// on the popup over a button of the screen reaches the popup, not the screen. Runs the scene
// program POPUP_PAGE_SCENE and Debian's Chromium (CHROMIUM, /usr/bin/chromium by default)
// through the playwright-core that scripts/setup installs for the page's own browser tests.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { chromiumPath, startScene } from "../../../Platform/Web/browser/harness.mjs";

const require = createRequire(new URL("../../../Platform/Web/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const scenePath = process.env.POPUP_PAGE_SCENE;
let scene, browser, page, rects, lines, lineAfter;

const center = r => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });
// Whether the page shows the text (in one element; its line breaks count as spaces), and
// whether it does not; both run in the page.
const showing = text => [...document.querySelectorAll("div.el")].some(e => e.textContent.replace(/\s+/g, " ") === text);
const notShowing = text => ![...document.querySelectorAll("div.el")].some(e => e.textContent.replace(/\s+/g, " ") === text);
const shows = text => page.evaluate(showing, text);
const until = async (condition, arg) => page.waitForFunction(condition, arg, { timeout: 15000 });

before(async () => {
  assert.ok(scenePath, "POPUP_PAGE_SCENE names the scene program");
  scene = startScene(scenePath);
  ({ lines, lineAfter } = scene);
  rects = JSON.parse((await lineAfter(0, "RECTS ")).slice(6));
  const address = (await lineAfter(0, "ADDRESS ")).slice(8);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  page = await browser.newPage({ viewport: { width: 1080, height: 1920 } });
  await page.goto(address);
  await until(showing, "Service Unavailable");
});

after(async () => {
  if (browser) await browser.close();
  if (scene) await scene.stop();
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
