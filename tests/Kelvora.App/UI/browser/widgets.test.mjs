// The validated field in a real Chromium ("fields" scene): the minimum colours the field and
// alerts in the bubble until it is met, Tab moves focus to the field below, a multi-line field
// grows as lines are typed, and a tapped suggestion becomes the field's text.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { near, openScene, rgb } from "./widgetPage.mjs";

// The app's field colours (Settings::DefaultColor, Settings::InvalidColor), as a focused field
// draws them: in its selected state's tint (0.96).
const selected = colour => colour.map(v => v * 0.96);
const defaultColor = selected([0.24, 0.71, 0.89]);
const invalidColor = selected([1.0, 0.44, 0.44]);
let w;

before(async () => { w = await openScene("fields"); });
after(async () => { if (w) await w.close(); });

const background = name => w.style(w.rects[name], "div", "backgroundColor").then(rgb);
const untilBackground = async (name, colour) => {
  for (let i = 0; i < 100 && !near(await background(name), colour); i++) await w.page.waitForTimeout(50);
  assert.ok(near(await background(name), colour), `${name}'s background is ${await background(name)}, not ${colour}`);
};

test("two characters into a minimum-3 field alert, a third restores the colour", async () => {
  await w.click(w.rects.name);
  await w.untilFocusedAt(w.rects.name);
  await w.page.keyboard.type("ab");
  await w.untilShown("At least 3 characters");
  await untilBackground("name", invalidColor);
  // The bubble is drawn over the field below it.
  const [alertZ, cityZ] = await w.page.evaluate(r => {
    const alert = [...document.querySelectorAll("div.el")].find(e => e.textContent === "At least 3 characters");
    const city = [...document.querySelectorAll("input.el")].find(e => Math.abs(parseFloat(e.style.top) - r[1]) < 1);
    return [Number(alert.style.zIndex), Number(city.style.zIndex)];
  }, w.rects.city);
  assert.ok(alertZ > cityZ, `the alert (z ${alertZ}) lies under the next field (z ${cityZ})`);
  await w.page.keyboard.type("c");
  await untilBackground("name", defaultColor);
  assert.ok(!(await w.shows("At least 3 characters")), "the alert is gone");
});

test("Tab moves focus to the field below", async () => {
  await w.page.keyboard.press("Tab");
  await w.untilFocusedAt(w.rects.city);
});

test("a multi-line field grows as lines are typed", async () => {
  const height = () => w.page.evaluate(r => {
    const e = [...document.querySelectorAll("textarea.el")][0];
    return e ? parseFloat(e.style.height) : 0;
  }, null);
  const before = await height();
  assert.ok(before > 0, "the notes field is a multi-line element");
  await w.click(w.rects.notes);
  await w.until(() => document.activeElement && document.activeElement.tagName === "TEXTAREA");
  await w.page.keyboard.type("one\ntwo\nthree\nfour");
  await w.until(h => {
    const e = [...document.querySelectorAll("textarea.el")][0];
    return e && parseFloat(e.style.height) > h + 40;
  }, before);
});

test("a tapped suggestion becomes the field's text", async () => {
  await w.click(w.rects.role);
  await w.untilFocusedAt(w.rects.role);
  await w.page.keyboard.type("De");
  await w.untilShown("Developer");
  const box = await w.page.evaluate(() => {
    const e = [...document.querySelectorAll("div.el")].find(d => d.textContent === "Developer");
    return [parseFloat(e.style.left), parseFloat(e.style.top), parseFloat(e.style.width), parseFloat(e.style.height)];
  });
  const mark = w.lines.length;
  await w.click(box);
  // The tap first ends the edit of what was typed (the list fades out over 0.2 s), then the row
  // puts its text in and ends the edit with it.
  await w.lineAfter(mark, "ROLE Developer");
  await w.until(r => [...document.querySelectorAll("input.el")].some(
      e => Math.abs(parseFloat(e.style.top) - r[1]) < 1 && e.value === "Developer"), w.rects.role);
});
