// The rich-text controls in a real Chromium ("richtext" scene): a word selected in the page's
// field and made bold with the tool strip's toggle shows bold, without its tags, once the field
// is left.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("richtext"); });
after(async () => { if (w) await w.close(); });

test("a word selected in the page and made bold shows bold and no tags after the field is left", async () => {
  let mark = w.lines.length;
  await w.click(w.rects.notes);
  await w.lineAfter(mark, "SELECTION 0 14");  // focus selects the whole text
  await w.until(() => {
    const e = document.activeElement;
    return e && e.classList.contains("el") && e.selectionStart === 0 && e.selectionEnd === 14;
  });

  mark = w.lines.length;
  await w.page.evaluate(() => document.activeElement.setSelectionRange(5, 9));  // "this"
  await w.lineAfter(mark, "SELECTION 5 9");

  mark = w.lines.length;
  await w.click(w.rects.bold);
  assert.equal(await w.lineAfter(mark, "TEXT "), "TEXT make <b>this</b> bold");
  // The page's field shows the raw text while it is edited, with the word still selected.
  await w.until(() => {
    const e = document.activeElement;
    return e && e.value === "make <b>this</b> bold" && e.selectionStart === 8 && e.selectionEnd === 12;
  });

  await w.click(w.rects.away);
  await w.until(() => [...document.querySelectorAll("div.el.runs span")].some(s => s.textContent === "this"));
  const drawn = await w.page.evaluate(() => {
    const spans = [...document.querySelectorAll("div.el.runs span")];
    const word = spans.find(s => s.textContent === "this");
    const visible = [...document.querySelectorAll(".el")].filter(e => getComputedStyle(e).visibility !== "hidden" &&
                                                                         getComputedStyle(e).display !== "none");
    return {
      weight: getComputedStyle(word).fontWeight,
      plain: getComputedStyle(spans.find(s => s.textContent.includes("make"))).fontWeight,
      whole: word.parentElement.textContent,
      tags: visible.some(e => (e.value || e.textContent || "").includes("<b>")),
    };
  });
  assert.equal(drawn.weight, "700");
  assert.equal(drawn.plain, "400");
  assert.equal(drawn.whole, "make this bold");
  assert.equal(drawn.tags, false, "tag text is shown");
});
