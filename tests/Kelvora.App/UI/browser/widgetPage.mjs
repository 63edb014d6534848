// The widget browser tests' shared start: one scene of the WidgetTestScene program
// (WIDGET_TEST_SCENE) opened in Debian's Chromium at the app's 480 x 800 screen, and what the
// tests ask of the page.
//
//   const w = await openScene("fields");
//   await w.click(w.rects.name); await w.page.keyboard.type("ab");
//   assert.ok(await w.shows("At least 3 characters"));
//   await w.close();
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { chromiumPath, startScene } from "../../../Platform/Web/browser/harness.mjs";

const require = createRequire(new URL("../../../Platform/Web/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

// Whether the page shows the text in one element (its line breaks count as spaces); runs in the page.
const showing = text => [...document.querySelectorAll(".el")].some(e => e.textContent.replace(/\s+/g, " ") === text);

export const center = r => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });

export async function openScene(name) {
  const program = process.env.WIDGET_TEST_SCENE;
  assert.ok(program, "WIDGET_TEST_SCENE names the scene program");
  const scene = startScene(program, [name]);
  const rects = JSON.parse((await scene.line("RECTS ")).slice(6));
  const address = (await scene.line("ADDRESS ")).slice(8);
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  const page = await browser.newPage({ viewport: { width: 480, height: 800 } });
  await page.goto(address);
  await page.waitForFunction(() => (window.kelvoraFrames || 0) > 0, null, { timeout: 15000 });
  const until = (condition, arg) => page.waitForFunction(condition, arg, { timeout: 15000 });
  return {
    scene, page, rects, until,
    lines: scene.lines,
    lineAfter: scene.lineAfter,
    shows: text => page.evaluate(showing, text),
    untilShown: text => until(showing, text),
    // A click in the page at the rectangle's centre.
    click: rect => { const c = center(rect); return page.mouse.click(c.x, c.y); },
    // The computed style property of the element of tag drawn at rect ("" when none is).
    style: (rect, tag, property) => page.evaluate(([r, t, p]) => {
      const found = [...document.querySelectorAll(".el")].find(e =>
          e.tagName.toLowerCase() === t && Math.abs(parseFloat(e.style.left) - r[0]) < 1 &&
          Math.abs(parseFloat(e.style.top) - r[1]) < 1 && Math.abs(parseFloat(e.style.width) - r[2]) < 1);
      return found ? getComputedStyle(found)[p] : "";
    }, [rect, tag, property]),
    // Waits until the page's focused element is the field drawn at rect.
    untilFocusedAt: rect => until(r => {
      const e = document.activeElement;
      return !!e && e.classList.contains("el") && Math.abs(parseFloat(e.style.left) - r[0]) < 1 &&
             Math.abs(parseFloat(e.style.top) - r[1]) < 1;
    }, rect),
    async close() {
      await browser.close();
      await scene.stop();
    },
  };
}

// The colour "rgb(r, g, b)" or "rgba(r, g, b, a)" as [r, g, b] in 0..1.
export const rgb = css => (css.match(/[0-9.]+/g) || []).slice(0, 3).map(v => Number(v) / 255);
export const near = (a, b, tolerance = 0.01) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
