// The project-work lists in a real Chromium ("projectLists" scene): dragging a row's handle in
// the page moves the row and drops it in the engine once, and a list nobody may edit shows no
// handle and does not move. The tests run in order on one scene.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { center, openScene } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("projectLists"); });
after(async () => { if (w) await w.close(); });

// The top of the element showing text, or NaN.
const topOf = text => w.page.evaluate(t => {
  const e = [...document.querySelectorAll("div.el")].find(d => d.textContent === t);
  return e ? e.getBoundingClientRect().top : NaN;
}, text);
// Whether an element is drawn at the rectangle.
const drawnAt = rect => w.page.evaluate(r => [...document.querySelectorAll(".el")].some(e => {
  const b = e.getBoundingClientRect();
  return Math.abs(b.left - r[0]) < 1 && Math.abs(b.top - r[1]) < 1 && Math.abs(b.width - r[2]) < 1 && b.width > 0;
}), rect);

async function drag(from, to) {
  await w.page.mouse.move(from.x, from.y);
  await w.page.mouse.down();
  await w.page.mouse.move(to.x, to.y, { steps: 8 });
  await w.page.mouse.up();
}

test("dragging the second row's handle above the first swaps them and the engine prints the drop", async () => {
  await w.untilShown("edit Second");
  assert.ok(await drawnAt(w.rects.editHandle1), "the editable list shows its handles");
  const mark = w.lines.length;
  const handle = center(w.rects.editHandle1);
  await drag(handle, { x: handle.x, y: w.rects.editRow0[1] - 10 });
  await w.lineAfter(mark, "DROP 1->0 edit Second");
  await w.until(() => {
    const top = t => [...document.querySelectorAll("div.el")].find(d => d.textContent === t)?.getBoundingClientRect().top;
    return top("edit Second") < top("edit First");
  });
  assert.equal(w.lines.slice(mark).filter(l => l.startsWith("DROP")).length, 1, "one drop");
});

test("a list without Edit shows no handle and its rows stay where they are", async () => {
  await w.until(r => ![...document.querySelectorAll(".el")].some(e => {
    const b = e.getBoundingClientRect();
    return Math.abs(b.left - r[0]) < 1 && Math.abs(b.top - r[1]) < 1 && Math.abs(b.width - r[2]) < 1;
  }), w.rects.viewHandle1);
  for (const key of ["viewHandle0", "viewHandle1", "viewHandle2"]) assert.ok(!(await drawnAt(w.rects[key])), key);
  const before = [await topOf("view First"), await topOf("view Second")];
  const mark = w.lines.length;
  const row = center(w.rects.viewRow1);
  await drag(row, { x: row.x, y: w.rects.viewRow0[1] - 10 });
  // A later drag on the editable list: once its drop is printed, the engine has had the first.
  const handle = center(w.rects.editHandle1);
  await drag(handle, { x: handle.x, y: w.rects.editRow0[1] - 10 });
  await w.lineAfter(mark, "DROP 1->0 edit First");
  assert.deepEqual([await topOf("view First"), await topOf("view Second")], before);
  assert.ok(!w.lines.slice(mark).some(l => l.includes("view")), "the view list dropped nothing");
});
