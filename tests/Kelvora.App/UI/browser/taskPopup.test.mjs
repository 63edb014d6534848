// The task-picking popup in a real Chromium: the task the member role already holds is drawn in
// italics (the text's own style, its name without tags) and a tap on it changes nothing, while a
// tap on a free task picks it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "./widgetPage.mjs";

// The computed font style of the element showing exactly the text.
const fontStyleOf = (w, text) => w.page.evaluate(t => {
  const e = [...document.querySelectorAll(".el")].find(d => d.textContent === t);
  return e ? getComputedStyle(e).fontStyle : "";
}, text);

test("the held task is drawn in italics and a tap on it picks nothing", async () => {
  const w = await openScene("taskPopup");
  try {
    const rows = JSON.parse((await w.lineAfter(0, "ROWS ")).slice(5));
    await w.untilShown("2. Roof");
    assert.equal(await fontStyleOf(w, "2. Roof"), "italic");
    assert.equal(await fontStyleOf(w, "1. Frame"), "normal");
    assert.ok(!(await w.shows("<i>2. Roof</i>")), "no tags around the name");

    const mark = w.lines.length;
    await w.click(rows.held);
    await w.click(rows.free);
    // The first pick reported is the free task's: the tap on the held one did nothing.
    await w.lineAfter(mark, "PICKED ");
    const picked = w.lines.slice(mark).filter(l => l.startsWith("PICKED "));
    assert.deepEqual(picked, ["PICKED Frame"]);
  } finally {
    await w.close();
  }
});
