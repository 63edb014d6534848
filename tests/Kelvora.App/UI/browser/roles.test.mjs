// The roles display in a real Chromium: in edit mode each row offers its pick and delete buttons
// and the save button appears only after a change; Escape first closes the role picker, then
// leaves the edit mode (the edit undone), and only then lets the screen go.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openScene, center } from "./widgetPage.mjs";

// How many elements show exactly this text.
const count = (w, text) => w.page.evaluate(t => [...document.querySelectorAll(".el")]
    .filter(e => e.textContent.replace(/\s+/g, " ") === t).length, text);
const untilCount = (w, text, n) => w.until(([t, k]) => [...document.querySelectorAll(".el")]
    .filter(e => e.textContent.replace(/\s+/g, " ") === t).length === k, [text, n]);
// Clicks the index-th element showing the text.
async function clickText(w, text, index = 0) {
  const box = await w.page.evaluate(([t, i]) => {
    const found = [...document.querySelectorAll(".el")].filter(e => e.textContent.replace(/\s+/g, " ") === t)[i];
    if (!found) return null;
    const r = found.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  }, [text, index]);
  assert.ok(box, `an element showing ${text}`);
  const c = center(box);
  await w.page.mouse.click(c.x, c.y);
}
// The values of the text inputs, in page order.
const inputs = w => w.page.evaluate(() => [...document.querySelectorAll("input.el")].map(e => e.value));

test("edit mode offers pick and delete per row and save only after a change", async () => {
  const w = await openScene("roles");
  try {
    await w.untilShown("Edit");
    assert.equal(await count(w, "Pick"), 0, "view mode");
    assert.equal(await count(w, "Save"), 0);
    await w.click(w.rects.edit);
    await untilCount(w, "Pick", 2);
    assert.equal(await count(w, "Delete"), 2);
    assert.equal(await count(w, "Save"), 0, "nothing changed yet");
    await clickText(w, "Delete", 1);
    await w.untilShown("Save");
    const mark = w.lines.length;
    await clickText(w, "Save");
    await w.lineAfter(mark, "SAVED");
    await untilCount(w, "Pick", 0);
  } finally {
    await w.close();
  }
});

test("Escape closes the picker first, then undoes the edit mode, then lets the screen go", async () => {
  const w = await openScene("roles");
  try {
    await w.untilShown("Edit");
    await w.click(w.rects.edit);
    await untilCount(w, "Pick", 2);
    await clickText(w, "Delete", 1);
    await untilCount(w, "Pick", 1);
    await clickText(w, "Pick", 0);
    await w.untilShown("Pick a Role");

    await w.page.keyboard.press("Escape");
    await w.until(() => ![...document.querySelectorAll(".el")].some(e => e.textContent === "Pick a Role"));
    assert.equal(await count(w, "Pick"), 1, "still in edit mode");

    await w.page.keyboard.press("Escape");
    await untilCount(w, "Pick", 0);
    await w.untilShown("Edit");
    await w.until(() => [...document.querySelectorAll("input.el")].map(e => e.value).join(",") === "Developer,Designer");
    assert.deepEqual(await inputs(w), ["Developer", "Designer"], "the stored roles again");
    assert.ok(!w.lines.some(l => l.startsWith("LEFT")), "the screen stays");

    const mark = w.lines.length;
    await w.page.keyboard.press("Escape");
    await w.lineAfter(mark, "LEFT");
  } finally {
    await w.close();
  }
});
