// The page's time from a click to the redrawn change on the 1,000-task tree, through Debian's
// Chromium: clicks the scene's Tick button (which ticks the next task's first action item and
// refreshes the counters of its rows) and waits until the page shows "Ticked N", 30 times. The
// baseline is a bare round trip into the page in the same run. Run after a build:
//   node bench/work-list-latency.mjs build/bench/WorkListBench
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { chromium } from "../tests/Platform/Web/browser/node_modules/playwright-core/index.mjs";

const benchPath = process.argv[2] || "build/bench/WorkListBench";
const scene = spawn(benchPath, ["serve"], { stdio: ["pipe", "pipe", "inherit"] });
const lines = createInterface({ input: scene.stdout });
let rects, address, first;
for await (const line of lines) {
  if (line.startsWith("RECTS ")) rects = JSON.parse(line.slice(6));
  if (line.startsWith("TEXT first ")) first = line.slice(11);
  if (line.startsWith("ADDRESS ")) { address = line.slice(8); break; }
}
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                        args: ["--no-sandbox", "--disable-gpu"] });
const page = await browser.newPage({ viewport: { width: 480, height: 800 } });
await page.goto(address);
await page.waitForFunction(t => [...document.querySelectorAll("div.el")].some(e => e.textContent === t), first);
const elements = await page.evaluate(() => document.querySelectorAll("div.el").length);

const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const [x, y, w, h] = rects.tick;
const clicks = [], trips = [];
for (let i = 1; i <= 30; ++i) {
  let start = performance.now();
  await page.evaluate(() => 0);
  trips.push(performance.now() - start);
  start = performance.now();
  await page.mouse.click(x + w / 2, y + h / 2);
  await page.waitForFunction(n => [...document.querySelectorAll("div.el")].some(e => e.textContent === "Ticked " + n),
                             i, { polling: "raf" });
  clicks.push(performance.now() - start);
}
const click = median(clicks), trip = median(trips);
console.log(`tick to redrawn change (${elements} page elements): median ${click.toFixed(1)} ms ` +
            `(max ${Math.max(...clicks).toFixed(1)} ms); bare page round trip ${trip.toFixed(2)} ms; ` +
            `ratio ${(click / trip).toFixed(1)}`);
await browser.close();
scene.stdin.end();
