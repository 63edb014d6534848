// The task screen's lists on the test service, in Chromium: the activity row's texts are drawn,
// a document link's removal asks in the page and goes on "Yes", a member's goes at once.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openScene } from "../../../Kelvora.App/UI/browser/widgetPage.mjs";

let w;
const texts = {};
before(async () => {
  w = await openScene("taskLists");
  for (const line of w.lines.filter(l => l.startsWith("TEXT "))) {
    const [, key, ...value] = line.split(" ");
    texts[key] = value.join(" ");
  }
});
after(async () => { await w?.close(); });

test("the activity row shows its member, date, item count and spaced status", async () => {
  assert.equal(texts.activityStatus, "In Progress");
  for (const key of ["activityName", "activityDate", "activityItems", "activityStatus"]) {
    assert.ok(texts[key], `${key} has a text`);
    await w.untilShown(texts[key]);
  }
  // The running duration is drawn at its place (it grows with the clock).
  assert.notEqual(await w.style(w.rects.activityDuration, "div", "display"), "none");
});

test("a document link goes once its removal is answered Yes in the page", async () => {
  await w.untilShown("Harbour plan");
  await w.click(w.rects.documentDelete);
  await w.until(() => document.querySelector('.ask[data-ask="dialog"]'));
  assert.match(await w.page.textContent(".ask"), /Are you sure you want to remove Harbour plan\?/);
  await w.page.click('.ask button:text-is("Yes")');
  await w.until(name => ![...document.querySelectorAll(".el")].some(e => e.textContent === name), "Harbour plan");
});

test("a member leaves the task at once", async () => {
  await w.untilShown(texts.member);
  assert.notEqual(texts.member, texts.activityName);
  await w.click(w.rects.memberDelete);
  await w.untilShown("Removed member from task");
  await w.until(name => ![...document.querySelectorAll(".el")].some(e => e.textContent === name), texts.member);
  assert.ok(await w.shows(texts.activityName));
});
