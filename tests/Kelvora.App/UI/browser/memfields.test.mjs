// The member-data fields in a real Chromium ("memfields" scene): typing into address line 1
// shows line 2, and clearing line 1 hides lines 2 and 3; the repeat field appears only once
// the password field is valid.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("memfields"); });
after(async () => { if (w) await w.close(); });

// Whether an input element is drawn at the rectangle; runs in the page.
const inputAt = r => [...document.querySelectorAll("input.el")].some(
    e => Math.abs(parseFloat(e.style.left) - r[0]) < 1 && Math.abs(parseFloat(e.style.top) - r[1]) < 1);
const drawn = name => w.page.evaluate(inputAt, w.rects[name]);
const untilDrawn = name => w.until(inputAt, w.rects[name]);
const untilGone = name => w.until(r => !(
    [...document.querySelectorAll("input.el")].some(
        e => Math.abs(parseFloat(e.style.left) - r[0]) < 1 && Math.abs(parseFloat(e.style.top) - r[1]) < 1)),
    w.rects[name]);
const focus = async name => {
  await w.click(w.rects[name]);
  await w.until(r => document.activeElement && Math.abs(parseFloat(document.activeElement.style.top) - r[1]) < 1,
                w.rects[name]);
};

test("typing into address line 1 shows line 2; clearing it hides lines 2 and 3", async () => {
  assert.ok(await drawn("line1"));
  assert.ok(!(await drawn("line2")), "line 2 hidden while line 1 is empty");
  assert.ok(!(await drawn("line3")), "line 3 hidden while line 2 is empty");
  await focus("line1");
  await w.page.keyboard.type("1 Main St");
  await untilDrawn("line2");
  await focus("line2");
  await w.page.keyboard.type("Suite 4");
  await untilDrawn("line3");

  await focus("line1");
  for (let i = 0; i < "1 Main St".length; i++) await w.page.keyboard.press("Backspace");
  await untilGone("line2");
  await untilGone("line3");
});

test("the repeat field appears only once the password is valid", async () => {
  assert.ok(!(await drawn("repeat")), "hidden while the password is empty");
  await focus("password");
  await w.page.keyboard.type("abc");
  await w.untilShown("At least 6 characters");
  assert.ok(!(await drawn("repeat")), "hidden while the password is too short");
  await w.page.keyboard.type("def");
  await untilDrawn("repeat");
});
