// The owner's task tree on the test service, in Chromium: project, deliverables and tasks drawn
// in that order; turning "Show Completed" off in the page takes the completed tasks away, and
// the deliverable they emptied with them.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openScene } from "../../../Kelvora.App/UI/browser/widgetPage.mjs";

let w;
before(async () => { w = await openScene("myTasks"); });
after(async () => { await w?.close(); });

const names = ["Harbour", "1. Plan", "1. Plan 1", "2. Plan 2", "2. Build", "1. Build 1"];
// The names shown in the page, top to bottom.
const shownInOrder = () => w.page.evaluate(wanted =>
    [...document.querySelectorAll(".el")]
        .filter(e => wanted.includes(e.textContent) && e.getClientRects().length > 0)
        .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
        .map(e => e.textContent), names);

test("the tree is drawn project, deliverable, task", async () => {
  await w.untilShown("1. Build 1");
  assert.deepEqual(await shownInOrder(), names);
});

test("show completed off hides the completed tasks and the emptied deliverable", async () => {
  await w.click(w.rects.showCompleted);
  await w.until(() => ![...document.querySelectorAll(".el")].some(e => e.textContent === "1. Build 1"));
  assert.deepEqual(await shownInOrder(), ["Harbour", "1. Plan", "2. Plan 2"]);
});
