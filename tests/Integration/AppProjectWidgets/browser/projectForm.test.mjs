// The project data form on the test service, in Chromium ("projectForm", the stranger's rights): with
// View and no Edit its fields take no typing and its reason drop-down does not open; the editable
// form's reason drop-down lists the placeholder and the three reasons. Each tap on the locked form
// is followed by one on the editable form, whose answer shows that the engine has had the first.
// The tests run in order on one scene.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "../../../Kelvora.App/UI/browser/widgetPage.mjs";

let w;

before(async () => { w = await openScene("projectForm"); });
after(async () => { if (w) await w.close(); });

const optionTexts = () => w.page.evaluate(() => [...document.querySelectorAll(".options")]
    .map(list => [...list.querySelectorAll(".option")].map(o => o.textContent)));
// The value of the text input drawn at rect.
const valueAt = rect => w.page.evaluate(r => {
  const found = [...document.querySelectorAll("input.el, textarea.el")].find(e =>
      Math.abs(parseFloat(e.style.left) - r[0]) < 1 && Math.abs(parseFloat(e.style.top) - r[1]) < 1);
  return found ? found.value : null;
}, rect);

test("the editable reason drop-down lists the placeholder and the three reasons", async () => {
  await w.untilShown("Business");
  await w.click(w.rects.editReason);
  await w.until(() => document.querySelectorAll(".options .option").length > 0);
  assert.deepEqual(await optionTexts(), [["Choose a reason", "Business", "Personal", "Community"]]);
  await w.click(w.rects.editReason);
  await w.until(() => document.querySelectorAll(".options").length === 0);
});

test("the locked name field takes no typing", async () => {
  const mark = w.lines.length;
  await w.click(w.rects.viewName);
  await w.page.keyboard.type("xyz");
  await w.click(w.rects.editName);
  await w.untilFocusedAt(w.rects.editName);
  await w.page.keyboard.type("!");
  await w.until(r => [...document.querySelectorAll("input.el, textarea.el")].some(e =>
      Math.abs(parseFloat(e.style.left) - r[0]) < 1 && Math.abs(parseFloat(e.style.top) - r[1]) < 1 &&
      e.value.includes("!")), w.rects.editName);
  assert.equal(await valueAt(w.rects.viewName), null, "the locked field draws a text, not an input");
  assert.ok(await w.shows("Harbour"));
  assert.ok(!w.lines.slice(mark).some(l => l.startsWith("VIEW TEXT")), "the locked field's text never changed");
});

test("the locked reason drop-down does not open", async () => {
  const mark = w.lines.length;
  await w.click(w.rects.viewReason);
  // The tap that follows one on a locked drop-down may be taken by the engine as the end of the
  // first: a second tap opens the editable list then.
  await w.click(w.rects.editReason);
  try {
    await w.page.waitForFunction(() => document.querySelectorAll(".options .option").length > 0, null, { timeout: 3000 });
  } catch {
    await w.click(w.rects.editReason);
    await w.until(() => document.querySelectorAll(".options .option").length > 0);
  }
  assert.equal((await optionTexts()).length, 1, "only the editable list is open");
  assert.ok(!w.lines.slice(mark).some(l => l.startsWith("VIEW REASON")), "the locked one chose nothing");
});
