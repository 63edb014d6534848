// The content popups and the date field in a real Chromium: the menu is drawn above the screen
// and offers the update only while one is available, a date-and-time field shows the full date
// with the short time, and a read-only description popup takes no typing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "./widgetPage.mjs";

// The drawing order (z-index) of the element showing text.
const zOf = (w, text) => w.page.evaluate(t => {
  const e = [...document.querySelectorAll(".el")].find(d => d.textContent.replace(/\s+/g, " ") === t);
  return e ? Number(e.style.zIndex) : -1;
}, text);

test("the menu is drawn above the screen and hides the update entry without an update", async () => {
  const w = await openScene("menu");
  try {
    await w.untilShown("Connections");
    assert.ok((await zOf(w, "Connections")) > (await zOf(w, "Screen beneath")), "the menu lies above the screen");
    assert.ok(!(await w.shows("Update Available")), "no update entry");
  } finally {
    await w.close();
  }
});

test("the menu offers the update while one is available", async () => {
  const w = await openScene("menu-update");
  try {
    await w.untilShown("Update Available");
    assert.ok((await zOf(w, "Update Available")) > (await zOf(w, "Screen beneath")));
  } finally {
    await w.close();
  }
});

test("a date-and-time field shows the full date with the short time", async () => {
  const w = await openScene("date");
  try {
    await w.until(() => [...document.querySelectorAll("input.el")].some(
        e => e.value === "Friday, December 25, 2026 3:04 PM"));
  } finally {
    await w.close();
  }
});

test("a read-only description popup takes no typing", async () => {
  const w = await openScene("desc-readonly");
  try {
    // The field's text, whether the page draws it as an input or as text.
    const shownText = () => w.page.evaluate(() => [...document.querySelectorAll(".el")]
        .map(e => (e.tagName === "INPUT" || e.tagName === "TEXTAREA") ? e.value : e.textContent)
        .filter(t => t.startsWith("Fixed text")));
    await w.until(() => [...document.querySelectorAll(".el")].some(
        e => (e.value || e.textContent) === "Fixed text"));
    await w.click(w.rects.short);
    await w.page.keyboard.type("xyz");
    await w.page.waitForTimeout(300);
    assert.deepEqual(await shownText(), ["Fixed text"]);
  } finally {
    await w.close();
  }
});
