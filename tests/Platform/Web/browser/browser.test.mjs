// The web front end in a real Chromium: the page draws the engine's rectangles, and clicks,
// typing, the wheel and Escape reach the engine. Runs the scene program WEB_TEST_SCENE and
// Debian's Chromium (CHROMIUM, /usr/bin/chromium by default) through playwright-core.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { inflateSync } from "node:zlib";
import { chromium } from "playwright-core";
import { chromiumPath, startScene } from "./harness.mjs";

const scenePath = process.env.WEB_TEST_SCENE;
let scene, browser, page, address, rects, lines, line, lineAfter;

// The RGBA pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? out[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      out[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  return { at: (x, y) => Array.from(out.subarray((y * width + x) * channels, (y * width + x) * channels + 3)) };
}

const isRed = ([r, g, b]) => r > 200 && g < 60 && b < 60;
const center = r => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });
const shownText = () => page.evaluate(() => [...document.querySelectorAll("div.el")].map(e => e.textContent).join("|"));
const until = async (condition, arg = null) => page.waitForFunction(condition, arg, { timeout: 15000 });

before(async () => {
  assert.ok(scenePath, "WEB_TEST_SCENE names the scene program");
  scene = startScene(scenePath);
  ({ lines, line, lineAfter } = scene);
  rects = JSON.parse((await line("RECTS ")).slice(6));
  address = (await line("ADDRESS ")).slice(8);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  page = await browser.newPage({ viewport: { width: 480, height: 800 } });
  await page.goto(address);
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Save"));
});

after(async () => {
  if (browser) await browser.close();
  if (scene) await scene.stop();
});

test("requests without the session token or from another origin are refused", async () => {
  const base = address.slice(0, address.indexOf("?"));
  assert.equal((await fetch(base)).status, 403);
  assert.equal((await fetch(base + "events")).status, 403);
  assert.equal((await fetch(address, { headers: { Origin: "http://elsewhere.example" } })).status, 403);
  assert.equal((await fetch(address)).status, 200);
});

test("the button's colour fills its computed rectangle and its label's pixels lie inside the label's", async () => {
  const shot = decodePng(await page.screenshot());
  const [x, y, w, h] = rects.save;
  assert.ok(isRed(shot.at(Math.round(x + 3), Math.round(y + 3))), "red at the button's corner");
  assert.ok(isRed(shot.at(Math.round(x + w - 4), Math.round(y + h - 4))), "red at the opposite corner");
  assert.ok(!isRed(shot.at(Math.round(x - 3), Math.round(y + h / 2))), "not red left of it");
  let labelPixels = 0;
  const [lx, ly, lw, lh] = rects.label;
  for (let py = Math.ceil(ly); py < ly + lh; ++py)
    for (let px = Math.ceil(lx); px < lx + lw; ++px) if (!isRed(shot.at(px, py))) ++labelPixels;
  assert.ok(labelPixels > 20, `the label draws inside its rectangle (${labelPixels} pixels)`);
});

test("a click in the page raises the button's click in the engine, which tells the page what it reached", async () => {
  const c = center(rects.save);
  await page.mouse.click(c.x, c.y);
  assert.equal(await line("CLICK 1"), "CLICK 1");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Clicked 1"));
  // Each press is numbered; the frame it led to names the object it reached, "" for none.
  const n = await page.evaluate(() => window.kelvoraPresses);
  await until(n => window.kelvoraTaps?.[n] === "Canvas/Save/Label", n);
  await page.mouse.click(470, 790);
  await until(n => window.kelvoraTaps?.[n] === "", n + 1);
});

test("typing into the input field reaches the field, its limit and its end-edit", async () => {
  const c = center(rects.name);
  await page.mouse.click(c.x, c.y);
  await until(() => document.activeElement && document.activeElement.tagName === "INPUT");
  // The focused field asks for the on-screen keyboard; the page's input asks the device for it.
  await until(() => document.activeElement.dataset.keyboard === "requested" && document.activeElement.inputMode === "text");
  await page.keyboard.type("Ada Lovelace of London");
  await page.keyboard.press("Enter");
  // The engine's character limit (12) holds.
  assert.equal(await line("END_EDIT "), "END_EDIT Ada Lovelace");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Name: Ada Lovelace"));
  await until(() => [...document.querySelectorAll("input.el")].every(e => e.dataset.keyboard !== "requested"));
});

test("the wheel scrolls the scroll view", async () => {
  const c = center(rects.list);
  const before = await page.evaluate(() => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top);
  await page.mouse.move(c.x, c.y);
  await page.mouse.wheel(0, 120);
  await line("SCROLL ");
  await until(top => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top !== top, before);
});

test("Escape goes back, and a reloaded page shows the same state", async () => {
  await page.keyboard.press("Escape");
  await line("BACK");
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Back pressed"));
  const shown = await shownText();
  await page.reload();
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Back pressed"));
  assert.equal(await shownText(), shown);
});

const isColour = (want) => ([r, g, b]) => want.every((v, i) => Math.abs(v - [r, g, b][i]) < 50);
// A screenshot once the pixel at (x, y) passes check (the browser draws a fetched picture or a
// change a moment after the page has it), or the last one taken.
async function shotWhen(x, y, check) {
  let shot;
  for (let tries = 0; tries < 50; ++tries) {
    shot = decodePng(await page.screenshot());
    if (check(shot.at(Math.round(x), Math.round(y)))) break;
  }
  return shot;
}
const row0Top = () => page.evaluate(() => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top);

test("pictures draw their textures: a raw image the right way up, a sprite's part of its texture", async () => {
  await until(() => [...document.querySelectorAll("div.el")].filter(e => e.style.backgroundImage.includes("texture?")).length === 2);
  const url = await page.evaluate(() => [...document.querySelectorAll("div.el")].find(e => e.style.backgroundImage.includes("texture?")).style.backgroundImage);
  const path = url.slice(url.indexOf("texture?"), url.lastIndexOf('"'));
  const origin = address.slice(0, address.indexOf("?"));
  const png = await fetch(origin + path);
  assert.equal(png.status, 200);
  assert.equal(png.headers.get("content-type"), "image/png");
  assert.equal((await fetch(origin + path.replace(/token=[^&]*/, "token=0"))).status, 403);
  // Wait until the browser has drawn the pictures, then look at the pixels.
  await page.waitForFunction(() => document.fonts.ready.then(() => true));
  const [x, y, w, h] = rects.picture;
  const shot = await shotWhen(x + w / 2, y + h / 4, isColour([0, 255, 0]));
  assert.ok(isColour([0, 255, 0])(shot.at(Math.round(x + w / 2), Math.round(y + h / 4))), "green on top");
  assert.ok(isColour([0, 0, 255])(shot.at(Math.round(x + w / 2), Math.round(y + h * 3 / 4))), "blue below");
  const icon = center(rects.icon);
  assert.ok(isColour([0, 255, 255])(shot.at(Math.round(icon.x), Math.round(icon.y))), "the sprite shows cyan only");
  assert.ok(isColour([0, 255, 255])(shot.at(Math.round(rects.icon[0] + 4), Math.round(icon.y))), "cyan at its left edge");
});

test("rich text draws its bold, italic, size and colour runs in the served fonts", async () => {
  const runs = await page.evaluate(() => [...document.querySelectorAll("div.el span")].map(s =>
      [s.textContent, s.style.fontWeight, s.style.fontStyle, s.style.fontSize, s.style.color]));
  const run = text => runs.find(r => r[0] === text);
  assert.equal(run("Bold")[1], "bold");
  assert.equal(run("it")[2], "italic");
  assert.equal(run("green")[4], "rgb(0, 170, 0)");
  assert.equal(run("big")[3], "39px");
  // The regular, bold and italic faces the page uses come from the service's own font files.
  const faces = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter(f => f.status === "loaded").map(f => f.weight + " " + f.style).sort();
  });
  assert.deepEqual(faces, ["bold normal", "normal italic", "normal normal"]);
  const shot = decodePng(await page.screenshot());
  const [x, y, w, h] = rects.rich;
  let green = 0;
  for (let py = Math.ceil(y); py < y + h; ++py)
    for (let px = Math.ceil(x); px < x + w; ++px) {
      const [r, g, b] = shot.at(px, py);
      if (g > 110 && r < 90 && b < 90) ++green;
    }
  assert.ok(green > 10, `green text inside the rich text's rectangle (${green} pixels)`);
});

test("a toggle switches and shows its check; a slider follows a click and a drag", async () => {
  const t = center(rects.toggle);
  await page.mouse.click(t.x, t.y);
  assert.equal(await line("TOGGLE "), "TOGGLE on");
  const shot = await shotWhen(t.x, t.y, isColour([0, 0, 0]));
  assert.ok(isColour([0, 0, 0])(shot.at(Math.round(t.x), Math.round(t.y))), "the check shows");

  const [x, y, w, h] = rects.slider;
  const mark = lines.length;
  await page.mouse.click(x + w * 0.75, y + h / 2);
  const first = Number((await lineAfter(mark, "SLIDER ")).slice(7));
  assert.ok(Math.abs(first - 0.75) < 0.02, `clicked to ${first}`);
  const again = lines.length;
  await page.mouse.move(x + w * 0.75, y + h / 2);
  await page.mouse.down();
  await page.mouse.move(x + w * 0.25, y + h / 2, { steps: 5 });
  await page.mouse.up();
  for (let tries = 0; tries < 100; ++tries) {
    const last = lines.slice(again).filter(l => l.startsWith("SLIDER ")).pop();
    if (last && Math.abs(Number(last.slice(7)) - 0.25) < 0.02) return;
    await lineAfter(lines.length, "SLIDER ", 2000).catch(() => {});
  }
  assert.fail("the drag did not bring the slider to 0.25");
});

test("a dropdown opens the engine's own option list and a choice in it reaches the engine", async () => {
  const c = center(rects.choice);
  await page.mouse.click(c.x, c.y);
  await until(() => document.querySelectorAll(".option").length === 3);
  const box = await page.evaluate(() => { const r = [...document.querySelectorAll(".option")][2].getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
  await page.mouse.click(box[0] + box[2] / 2, box[1] + box[3] / 2);
  assert.equal(await line("DROPDOWN "), "DROPDOWN 2");
  await until(() => document.querySelectorAll(".option").length === 0 &&
                    [...document.querySelectorAll("div.el")].some(e => e.textContent === "Blue"));
});

test("a drag scrolls the scroll view", async () => {
  const c = center(rects.list);
  const before = await row0Top();
  const mark = lines.length;
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await page.mouse.move(c.x, c.y - 100, { steps: 5 });
  await page.mouse.up();
  await lineAfter(mark, "SCROLL ");
  await until(top => [...document.querySelectorAll("div.el")].find(e => e.textContent === "Row 0").style.top !== top, before);
});

test("the device's yes/no dialog and date picker are answered in the page", async () => {
  let mark = lines.length;
  await page.mouse.click(center(rects.ask).x, center(rects.ask).y);
  await until(() => document.querySelector('.ask[data-ask="dialog"]'));
  assert.match(await page.textContent(".ask"), /Delete this row\?/);
  await page.click('.ask button:text-is("Yes")');
  assert.equal(await lineAfter(mark, "ANSWER "), "ANSWER Yes");
  await until(() => !document.querySelector(".ask"));

  mark = lines.length;
  await page.mouse.click(center(rects.pick).x, center(rects.pick).y);
  await until(() => document.querySelector('.ask[data-ask="date"] input[type="date"]'));
  assert.equal(await page.inputValue('.ask input[type="date"]'), "2026-12-25");
  await page.fill('.ask input[type="date"]', "2027-03-01");
  await page.click('.ask button:text-is("OK")');
  assert.equal(await lineAfter(mark, "PICKED "), "PICKED 2027-03-01");

  mark = lines.length;  // a dismissal answers none
  await page.mouse.click(center(rects.ask).x, center(rects.ask).y);
  await until(() => document.querySelector(".ask"));
  await page.click('.ask button:text-is("Cancel")');
  assert.equal(await lineAfter(mark, "ANSWER "), "ANSWER none");
});

test("a gallery pick is a file chosen in the page: a picture reaches the engine decoded, another file cancels", async () => {
  // A PNG the page itself shows: the scene's raw image (2 by 2).
  await until(() => [...document.querySelectorAll("div.el")].some(e => e.style.backgroundImage.includes("texture?")));
  const url = await page.evaluate(() => [...document.querySelectorAll("div.el")].find(e => e.style.backgroundImage.includes("texture?")).style.backgroundImage);
  const png = Buffer.from(await (await fetch(address.slice(0, address.indexOf("?")) + url.slice(url.indexOf("texture?"), url.lastIndexOf('"')))).arrayBuffer());
  const pick = async files => {
    const mark = lines.length;
    await page.mouse.click(center(rects.gallery).x, center(rects.gallery).y);
    await until(() => document.querySelector('.ask[data-ask="image"] input[type="file"]'));
    if (files) {
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click('.ask[data-ask="image"] input[type="file"]')]);
      await chooser.setFiles(files);
    } else {
      await page.click('.ask[data-ask="image"] button:text-is("Cancel")');
    }
    const said = await lineAfter(mark, "GALLERY ");
    await until(() => !document.querySelector(".ask"));
    return said;
  };
  assert.equal(await pick({ name: "photo.png", mimeType: "image/png", buffer: png }), "GALLERY 2x2");
  assert.equal(await pick({ name: "notes.png", mimeType: "image/png", buffer: Buffer.from("not a picture") }), "GALLERY none");
  assert.equal(await pick(null), "GALLERY none");
});
