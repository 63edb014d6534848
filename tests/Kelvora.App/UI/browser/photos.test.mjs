// The photo tiles in a real Chromium ("photos" scene): the tiles are drawn as pictures in the
// project's display order, and a tap on the third opens the photo viewer above the list showing
// the third picture. A picture is told by its width in pixels (photo A 21, B 22, C 23).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openScene } from "./widgetPage.mjs";

let w;

before(async () => { w = await openScene("photos"); });
after(async () => { if (w) await w.close(); });

// The width in pixels of the picture at a CSS url("...").
const widthOf = url => w.page.evaluate(u => new Promise((resolve, reject) => {
  const image = new Image();
  image.onload = () => resolve(image.naturalWidth);
  image.onerror = () => reject(new Error("the picture did not load"));
  image.src = u.slice(5, -2);
}), url);

// The pictures drawn now, top to bottom.
const pictures = () => w.page.evaluate(() => [...document.querySelectorAll(".el")]
    .filter(e => e.style.backgroundImage.startsWith("url("))
    .map(e => {
      const b = e.getBoundingClientRect();
      return { url: e.style.backgroundImage, z: Number(e.style.zIndex), rect: [b.left, b.top, b.width, b.height] };
    })
    .sort((a, b) => a.rect[1] - b.rect[1]));

let tiles;

test("the tiles are drawn as pictures in display order", async () => {
  await w.until(() => [...document.querySelectorAll(".el")].filter(e => e.style.backgroundImage.startsWith("url(")).length >= 3);
  tiles = await pictures();
  assert.equal(tiles.length, 3, "one picture per tile");
  assert.ok(tiles[0].rect[1] + tiles[0].rect[3] <= tiles[1].rect[1] + 1 &&
            tiles[1].rect[1] + tiles[1].rect[3] <= tiles[2].rect[1] + 1, "the tiles stand one under the other");
  const widths = [];
  for (const tile of tiles) widths.push(await widthOf(tile.url));
  assert.deepEqual(widths, [21, 22, 23]);
});

test("a tap on the third tile opens the viewer above the list with the third picture", async () => {
  const third = tiles[2];
  await w.click(third.rect);
  // The viewer's picture: the same picture again, larger and drawn above the tile.
  await w.until(t => [...document.querySelectorAll(".el")].some(e => {
    const b = e.getBoundingClientRect();
    return e.style.backgroundImage === t.url && Number(e.style.zIndex) > t.z && b.width * b.height > t.rect[2] * t.rect[3];
  }), third);
  const above = (await pictures()).filter(p => p.z > third.z).sort((a, b) => b.rect[2] * b.rect[3] - a.rect[2] * a.rect[3]);
  assert.equal(await widthOf(above[0].url), 23, "the viewer's largest picture is the third photo");
});
