// The deliverable lists on the test service, in Chromium: the timed task's row is drawn in the
// gold colour; after the checklist tick and the post both rows show "1/1" and "Completed".
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { near, openScene, rgb } from "../../../Kelvora.App/UI/browser/widgetPage.mjs";

let w;
before(async () => { w = await openScene("deliverables"); });
after(async () => { await w?.close(); });

const count = text => w.page.evaluate(t =>
    [...document.querySelectorAll(".el")].filter(e => e.textContent.replace(/\s+/g, " ") === t).length, text);

test("the timed task's row is gold until the post", async () => {
  const gold = rgb(await w.style(w.rects.timedTask, "div", "backgroundColor"));
  assert.ok(near(gold, [0.97, 0.71, 0.19]), `Settings::GoldColor, not ${gold}`);
  assert.equal(await count("0/1"), 2);
});

test("a tick and the post complete task and deliverable in their rows", async () => {
  await w.click(w.rects.tick);
  const mark = w.lines.length;
  await w.click(w.rects.post);
  await w.lineAfter(mark, "POSTED", 30000);
  await w.until(() => [...document.querySelectorAll(".el")].filter(e => e.textContent === "1/1").length === 2);
  assert.equal(await count("Completed"), 2);
});
