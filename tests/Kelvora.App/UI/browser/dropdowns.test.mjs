// The multi-row drop-downs in a real Chromium ("spheres" scene): a tap on the caption opens the
// list under it, a tap on an option ticks it and the caption shows the sphere's hashtag, and a
// drop-down locked to View ignores taps. The tests run in order on one scene.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { center, openScene } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("spheres"); });
after(async () => { if (w) await w.close(); });

// The page rectangle [x, y, w, h] of the element showing text, or null.
const rectOf = text => w.page.evaluate(t => {
  const e = [...document.querySelectorAll("div.el")].find(d => d.textContent === t);
  if (!e) return null;
  const b = e.getBoundingClientRect();
  return [b.left, b.top, b.width, b.height];
}, text);

test("a tap on the caption opens the list under it and a tap on an option ticks it", async () => {
  await w.untilShown("Choose");
  await w.click(w.rects.spheres);
  await w.untilShown("Design");
  const caption = w.rects.spheres;
  for (const option of ["Design", "Marketing", "Science"]) {
    const r = await rectOf(option);
    assert.ok(r, option + " is drawn");
    assert.ok(r[1] >= caption[1] + caption[3] - 1, option + " hangs under the caption");
  }
  const mark = w.lines.length;
  await w.click(await rectOf("Design"));
  await w.lineAfter(mark, "TICKED 1");
  await w.untilShown("#design");
  assert.ok(await w.shows("Marketing"), "the list stays open after the tick");
});

test("a drop-down locked to View neither opens nor ticks on a tap", async () => {
  const mark = w.lines.length;
  await w.click(w.rects.locked);
  // The press elsewhere closes the open list: the engine has had the tap on the locked one.
  await w.until(() => ![...document.querySelectorAll(".el")].some(e => e.textContent === "Marketing"));
  assert.ok(!(await w.shows("Mentor")), "the locked list stays closed");
  // And a tick on the other one afterwards is the only one printed.
  await w.click(w.rects.spheres);
  await w.untilShown("Marketing");
  const marketing = await rectOf("Marketing");
  await w.click(marketing);
  await w.lineAfter(mark, "TICKED 1,2");
  assert.ok(!(await w.shows("Mentor")), "the locked list is still closed");
  assert.ok(!w.lines.slice(mark).some(l => l.startsWith("LOCKED")), "nothing ticked in the locked one");
});
