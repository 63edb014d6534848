// The connection widgets in a real Chromium: a primary sphere's hashtag typed into the why field
// selects that sphere and greys the main drop-down ("connection-form"); a long sphere list in the
// details box is cut at its rectangle, and a tap on the box opens the message popup with the
// whole text ("connection-box").
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { near, openScene, rgb } from "./widgetPage.mjs";

// Settings::DefaultColor in a locked control's tint (the disabled colour's 0.78).
const greyed = [0.24, 0.71, 0.89].map(v => v * 0.78);
const opened = [];
after(async () => { for (const w of opened) await w.close(); });

// The background colours of the boxes drawn exactly at rect.
const backgrounds = (w, rect) => w.page.evaluate(r => [...document.querySelectorAll("div.el")]
    .filter(e => Math.abs(parseFloat(e.style.left) - r[0]) < 1 && Math.abs(parseFloat(e.style.top) - r[1]) < 1 &&
                 Math.abs(parseFloat(e.style.width) - r[2]) < 1)
    .map(e => getComputedStyle(e).backgroundColor)
    .filter(c => c !== "rgba(0, 0, 0, 0)"), rect);

test("a primary sphere's hashtag selects the main sphere and greys its drop-down", async () => {
  const w = await openScene("connection-form");
  opened.push(w);
  await w.click(w.rects.why);
  await w.untilFocusedAt(w.rects.why);
  const mark = w.lines.length;
  await w.page.keyboard.type("we both love #art");
  await w.page.keyboard.press("Enter");
  await w.lineAfter(mark, "MAIN Arts");
  let colours = [];
  for (let i = 0; i < 100; i++) {
    colours = (await backgrounds(w, w.rects.main)).map(rgb);
    if (colours.some(c => near(c, greyed))) break;
    await w.page.waitForTimeout(50);
  }
  assert.ok(colours.some(c => near(c, greyed)), `the main drop-down is drawn in ${JSON.stringify(colours)}`);
});

test("a long sphere list is cut at the box, and a tap shows it whole", async () => {
  const w = await openScene("connection-box");
  opened.push(w);
  const boxText = () => w.page.evaluate(r => [...document.querySelectorAll("div.el")]
      .filter(e => e.textContent.startsWith("You are connected to Ann in:"))
      .map(e => [e.textContent, parseFloat(e.style.top)])
      .filter(([, top]) => top >= r[1] - 1 && top < r[1] + r[3]), w.rects.box);
  await w.until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent.startsWith("You are connected")));
  const drawn = await boxText();
  assert.equal(drawn.length, 1, "one text in the box");
  assert.ok(!drawn[0][0].includes("Sphere number 29"), "the text is cut at the box's rectangle");

  // The box's button is enabled a frame after the text was laid out: its background loses the
  // disabled tint.
  for (let i = 0; i < 100 && !(await backgrounds(w, w.rects.box)).map(rgb).some(c => near(c, [1, 1, 1])); i++)
    await w.page.waitForTimeout(50);
  assert.ok((await backgrounds(w, w.rects.box)).map(rgb).some(c => near(c, [1, 1, 1])), "the box's button is enabled");
  await w.click(w.rects.box);
  // The popup's texts wrap at its width, within words too: compared without their blanks.
  await w.until(() => [...document.querySelectorAll("div.el")].some(
      e => e.textContent.replace(/\s+/g, "") === "SpheresConnectedwithAnn"));
  await w.until(() => [...document.querySelectorAll("div.el")].some(
      e => e.textContent.includes("Sphere number 0") && e.textContent.includes("Sphere number 29")));
});
