// The browser tests of the screens on the app stack as scripts/run runs it: a throwaway cluster
// and DevService (with-devservice), the catalogue and the test's scenario seeded by KelvoraSeed,
// KelvoraApp drawing its page, opened in Debian's Chromium at the app's 480 x 800 screen.
// Elements are found by the object path the page gives each one (data-path), or by their text.
//
//   const app = await startApp({ members: [{ email: "ana@example.org", password: "secret" }] });
//   await app.untilPath("Main/Canvas/signInButton"); await app.clickPath("Main/Canvas/signInButton");
//   await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
//   const mails = await app.emails();          // what DevService was asked to send
//   await app.stop();
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { spawn } from "node:child_process";
import { deflateSync } from "node:zlib";
import { chromiumPath } from "../../Platform/Web/browser/harness.mjs";

const require = createRequire(new URL("../../Platform/Web/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const env = name => {
  assert.ok(process.env[name], `${name} is set`);
  return process.env[name];
};

const byPath = path => `[data-path="${path}"]`;

// The stack in a process group of its own (so one signal ends the app and, after it, the
// script's cleanup of the cluster), its standard output read line by line.
function startStack(args) {
  const child = spawn(env("WITH_DEVSERVICE"), args, { stdio: ["ignore", "pipe", "inherit"], detached: true });
  const lines = [];
  let buffered = "";
  const exit = new Promise(resolve => child.on("exit", resolve));
  child.stdout.on("data", chunk => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf("\n")) >= 0) {
      lines.push(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
    }
  });
  return {
    async line(prefix, timeoutMs) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const seen = lines.find(l => l.startsWith(prefix));
        if (seen) return seen;
        if (Date.now() > deadline) throw new Error(`the app stack never printed "${prefix}"`);
        await Promise.race([exit, new Promise(resolve => setTimeout(resolve, 50))]);
      }
    },
    async stop() {
      try { process.kill(-child.pid, "SIGTERM"); } catch { /* already gone */ }
      await exit;
    },
  };
}

// options.settings: another settings file than APP_SETTINGS (the service's remote values).
// Polls until `read` answers something that `done` accepts (the app writes on its own time).
export const until = async (read, done) => {
  const stop = Date.now() + 20000;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    assert.ok(Date.now() < stop, `still ${JSON.stringify(value)}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
};

// The helpers that act on a page of the app as a user would: taps at the points of objects
// found by their data-path or text, typing into fields, and waits on what the page shows.
export function drivePage(page) {
  const wait = { timeout: 20000 };
  const shown = path => page.locator(byPath(path)).first();
  const loadingGone = () => page.waitForFunction(() => !document.querySelector('[data-path^="LoadingPopup"]'), null, wait);
  // A press at a point, as a user's. The page numbers each press and the engine tells, with the
  // frame it led to, which object it reached: the path, "" for none, or null when a field of
  // the page took the press itself (the focused field's own input). A press that reached the
  // loading indicator's backdrop found a load begun after the page last drew (a screen's header
  // shows the indicator again for the running activity once the screen's own load is done); as
  // a user would, it is pressed again once the indicator is gone.
  const press = async (x, y) => {
    for (let attempt = 1; ; ++attempt) {
      const before = await page.evaluate(() => window.kelvoraPresses || 0);
      await page.mouse.click(x, y);
      const n = await page.evaluate(() => window.kelvoraPresses || 0);
      if (n === before) return null;
      const told = await page.waitForFunction(
        n => window.kelvoraTaps && n in window.kelvoraTaps ? { reached: window.kelvoraTaps[n] } : null, n, wait);
      const { reached } = await told.jsonValue();
      if (!reached.startsWith("LoadingPopup/")) return reached;
      assert.ok(attempt < 10, `a press at ${x},${y} kept reaching the loading indicator`);
      await loadingGone();
    }
  };
  // A tap while the loading indicator is up would reach its backdrop: wait until it is gone. A
  // control that takes no taps yet (the header's Back and photo until the header has wired
  // them) is waited for too: a tap on it now would be lost. The tap must reach the object, one
  // below it, or the one it lies on (a label's button).
  const tapAt = async path => {
    await shown(path).waitFor(wait);
    await loadingGone();
    await page.waitForFunction(selector => document.querySelector(selector)?.dataset.interactable !== "false",
                               byPath(path), wait);
    const box = await shown(path).boundingBox();
    const reached = await press(box.x + box.width / 2, box.y + box.height / 2);
    if (reached !== null) {
      assert.ok(reached === path || reached.startsWith(`${path}/`) || path.startsWith(`${reached}/`),
                `the tap on ${path} reached ${reached || "nothing"}`);
    }
  };
  return {
    page,
    // Waits until an element of the object is drawn (or, with false, until none is).
    untilPath: (path, present = true) =>
      page.waitForFunction(([selector, want]) => !!document.querySelector(selector) === want,
                           [byPath(path), present], wait),
    isShown: path => page.evaluate(selector => !!document.querySelector(selector), byPath(path)),
    untilText: text => page.waitForFunction(
      t => [...document.querySelectorAll(".el")].some(e => e.textContent.replace(/\s+/g, " ") === t), text, wait),
    // A tap at the centre of the object's element, as a user's (the page sends it to the engine).
    clickPath: tapAt,
    // A tap at a page point; answers the path of the object it reached ("" for none).
    pressAt: press,
    clickText: async text => {
      const box = await page.evaluate(t => {
        const e = [...document.querySelectorAll(".el")].find(n => n.textContent.replace(/\s+/g, " ") === t);
        if (!e) return null;
        const r = e.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      }, text);
      assert.ok(box, `"${text}" is shown`);
      await press(box.x, box.y);
    },
    // Taps the field, waits until its input has the focus, types over its text and ends with Enter.
    typeInto: async (path, text) => {
      await tapAt(path);
      await page.waitForFunction(p => document.activeElement && document.activeElement.dataset.path === p, path, wait);
      await page.keyboard.press("Control+A");
      await page.keyboard.type(text);
      await page.keyboard.press("Enter");
    },
  };
}

export async function startApp(scenario, options = {}) {
  const folder = mkdtempSync(join(tmpdir(), "kelvora-screens-"));
  const scenarioFile = join(folder, "scenario.json");
  writeFileSync(scenarioFile, JSON.stringify(scenario));
  const stack = startStack([
    "--seed", scenarioFile, env("DEVSERVICE"), options.settings ?? env("APP_SETTINGS"), env("KELVORA_APP"), "--data", join(folder, "data"),
  ]);
  const service = (await stack.line("with-devservice: DevService at ", 60000)).split(" at ")[1].replace(/\/$/, "");
  const address = (await stack.line("KelvoraApp: open ", 60000)).split(" ")[2];
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
  const page = await browser.newPage({ viewport: { width: 480, height: 800 } });
  await page.goto(address);
  return {
    ...drivePage(page),
    service,
    emails: async () => (await (await fetch(`${service}/test/emails`)).json()),
    // Columns of the rows a WHERE text picks, read from the service as another client reads them.
    search: async (table, where, columns) => {
      const response = await fetch(`${service}/search`, {
        method: "POST", headers: { "content-type": "application/json" },
        body: JSON.stringify({ whereQuery: ` WHERE ${where}`, tables: [table], columns }),
      });
      assert.equal(response.status, 200);
      return response.json();
    },
    async stop() {
      await browser.close();
      await stack.stop();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A small PNG of one colour, written for the file chooser.
export function solidPng(width, height, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = bytes => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "ascii");
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rows.set([r, g, b], y * (width * 3 + 1) + 1 + x * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}
