// The sphere bars in a real Chromium ("sphereBars" scene): tapping a bar in the page opens its
// content right below it and closes the open bar beside it, and an interested bar's colour box
// reads the sphere colour scaled by 0.6.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { near, openScene, rgb } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("sphereBars"); });
after(async () => { if (w) await w.close(); });

// The top of the element showing text, or NaN.
const topOf = text => w.page.evaluate(t => {
  const e = [...document.querySelectorAll("div.el")].find(d => d.textContent === t);
  return e ? e.getBoundingClientRect().top : NaN;
}, text);

test("an interested bar's colour box reads the scaled sphere colour", async () => {
  await w.untilShown("Science content");
  const colour = rgb(await w.style(w.rects.arts, "div", "backgroundColor"));
  assert.ok(near(colour, [0.6, 0, 0]), `bar colour ${colour}`);
});

test("tapping a bar opens its content right below it and closes the open one", async () => {
  await w.untilShown("Science content");
  assert.ok(!(await w.shows("Arts content")));
  await w.click(w.rects.arts);
  await w.untilShown("Arts content");
  await w.until(() => ![...document.querySelectorAll("div.el")].some(d => d.textContent === "Science content"));
  const arts = await topOf("Arts");
  const content = await topOf("Arts content");
  const science = await topOf("Science");
  assert.ok(arts < content && content < science, `Arts ${arts}, its content ${content}, Science ${science}`);
});
