// People using the app in a browser, end to end: each journey starts scripts/run on the built
// tree (a throwaway cluster, DevService, photo store and one or two apps, the scenario's
// accounts, connections and projects written by KelvoraSeed), opens each app's page in Debian's
// Chromium and acts as a person there. Checks read the pages and the stored rows (psql over the
// cluster's socket folder the run prints).
//
//   journey("meeting through the app", { apps: 2, scenario: { members: [] } }, async run => {
//     const [ana, bo] = run.apps;               // the page helpers of appStack.mjs, one per app
//     await ana.clickPath("Main/Canvas/signUpButton");
//     const rows = await run.sql("SELECT status FROM mc2");  // rows of text columns
//   });
//
// A journey fails when an app logs an "[Exception]", "[Error]" or "[Assertion]" line, when a page
// shows a text with "NaN" or an unfilled "{0}" at any point on the way, when the browser raises a
// dialog of its own, or when the run ends before the journey does; a wait that times out fails
// with what each page showed then and the run's last lines. Each journey prints its time.
// A journey's `tolerated` patterns name bad texts known to flash by (each kept only while the
// screen that draws it is not mended).
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { chromiumPath } from "../Platform/Web/browser/harness.mjs";
import { drivePage, until } from "../Kelvora.App.Screens/browser/appStack.mjs";

export { until };

const require = createRequire(new URL("../Platform/Web/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const run = promisify(execFile);

const env = name => {
  assert.ok(process.env[name], `${name} is set`);
  return process.env[name];
};

// A text the page must never show: a number that is not one, or a placeholder left unfilled.
const badText = /\bNaN\b|\{\d+\}/;
const logFault = /\[(Exception|Error|Assertion)\]/;

// scripts/run in a process group of its own, its output read line by line (both streams).
function startRunScript(args) {
  const child = spawn(env("KELVORA_RUN"), args, { stdio: ["ignore", "pipe", "pipe"], detached: true });
  const lines = [];
  let status;
  const exit = new Promise(resolve => child.on("exit", (code, signal) => {
    status = code ?? signal;
    resolve(status);
  }));
  for (const stream of [child.stdout, child.stderr]) {
    let buffered = "";
    stream.setEncoding("utf8");
    stream.on("data", chunk => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf("\n")) >= 0) {
        lines.push(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
      }
    });
  }
  return {
    child, lines, exit,
    ended: () => status !== undefined,
    status: () => status,
    // The first line that matches, once printed; fails when the run ends first.
    async line(pattern, timeoutMs) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const seen = lines.map(l => l.match(pattern)).find(m => m);
        if (seen) return seen;
        if (status !== undefined) {
          throw new Error(`scripts/run ended (status ${status}) before printing ${pattern}:\n${lines.join("\n")}`);
        }
        if (Date.now() > deadline) throw new Error(`scripts/run never printed ${pattern}:\n${lines.join("\n")}`);
        await Promise.race([exit, new Promise(resolve => setTimeout(resolve, 50))]);
      }
    },
  };
}

// What a page shows now: the scenes and popups drawn, and the texts, top to bottom.
const seenOn = page => page.evaluate(() => {
  const roots = new Set([...document.querySelectorAll("[data-path]")].map(e => e.dataset.path.split("/")[0]));
  const texts = [...document.querySelectorAll(".el")]
    .filter(e => e.children.length === 0 && e.getClientRects().length > 0)
    .map(e => e.textContent.replace(/\s+/g, " ").trim()).filter(t => t.length > 0);
  const asks = [...document.querySelectorAll(".ask")].map(e => e.textContent.replace(/\s+/g, " ").trim());
  return { scenes: [...roots], texts: texts.slice(0, 40), asks };
}).catch(error => ({ unreadable: String(error.message ?? error).split("\n")[0] }));

// Every page text is watched from the page's first script on: one with a bad text is told to
// the harness (it outlives a reload of the page).
function watchTexts(texts) {
  // What a frame draws counts: after a change the page's text is read at the next animation
  // frame, that is as it is painted (a scene's hidden objects keep their format texts until
  // filled, and are not drawn).
  let queued = false;
  const look = () => {
    queued = false;
    const text = document.body?.innerText ?? "";
    if (!texts.test(text)) return;
    for (const line of text.split("\n")) {
      if (texts.test(line)) window.kelvoraBadText(line.trim().slice(0, 200));
    }
  };
  const start = () => {
    new MutationObserver(() => {
      if (!queued) { queued = true; requestAnimationFrame(look); }
    }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    requestAnimationFrame(look);
  };
  if (document.body) start(); else document.addEventListener("DOMContentLoaded", start);
}

async function startRun({ apps = 1, scenario = { members: [] }, tolerated }) {
  const folder = mkdtempSync(join(tmpdir(), "kelvora-journey-"));
  const scenarioFile = join(folder, "scenario.json");
  writeFileSync(scenarioFile, JSON.stringify(scenario));
  const script = startRunScript(["--fresh", "--no-build", "--build", env("KELVORA_BUILD"), "--no-open",
                                 "--apps", String(apps), "--seed", scenarioFile]);
  const faults = [];
  let browser;
  const shut = async () => {
    if (browser) await browser.close().catch(() => {});
    if (!script.ended()) {
      // The script stops what it started; the group is ended only when it does not.
      try { process.kill(script.child.pid, "SIGTERM"); } catch { /* already gone */ }
      const stopped = await Promise.race([script.exit.then(() => true),
                                          new Promise(resolve => setTimeout(() => resolve(false), 30000))]);
      if (!stopped) {
        faults.push("scripts/run did not end within 30 s of SIGTERM");
        try { process.kill(-script.child.pid, "SIGKILL"); } catch { /* already gone */ }
        await script.exit;
      }
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const [, cluster] = await script.line(/^run: a throwaway PostgreSQL cluster in (\S+)$/, 60000);
    const [, service] = await script.line(/^run: DevService at (\S+?)\/?$/, 60000);
    const addresses = [];
    for (let n = 1; n <= apps; ++n) {
      const prefix = apps > 1 ? `app ${n}: ` : "";
      const [, address] = await script.line(new RegExp(`^${prefix}KelvoraApp: open (\\S+) in a browser$`), 60000);
      addresses.push(address);
    }
    browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--disable-gpu"] });
    const pages = [];
    for (const [index, address] of addresses.entries()) {
      const context = await browser.newContext({ viewport: { width: 480, height: 800 } });
      const page = await context.newPage();
      const who = `app ${index + 1}`;
      await page.exposeFunction("kelvoraBadText", text => {
        if ((tolerated ?? []).some(pattern => pattern.test(text))) return;
        const fault = `${who}'s page showed "${text}"`;
        if (!faults.includes(fault)) faults.push(fault);
      });
      await page.addInitScript(`(${watchTexts})(${badText})`);
      page.on("dialog", dialog => {
        faults.push(`${who}'s page raised a ${dialog.type()} dialog: "${dialog.message()}"`);
        dialog.dismiss().catch(() => {});
      });
      page.on("pageerror", error => faults.push(`${who}'s page threw: ${error.message}`));
      await page.goto(address);
      pages.push(page);
    }
    // An app that ends ends the run: the pages go with it, so every wait fails at once.
    script.exit.then(() => { if (browser) browser.close().catch(() => {}); });
    return {
      apps: pages.map(page => drivePage(page)),
      pages,
      service,
      cluster,
      script,
      faults,
      // The rows a query answers, each an array of its columns' texts.
      async sql(query) {
        const { stdout } = await run("psql", ["-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1",
                                              "-h", cluster, "-U", "postgres", "-d", "kelvora", "-c", query]);
        return stdout.split("\n").filter(line => line.length > 0).map(line => line.split("\t"));
      },
      shut,
    };
  } catch (error) {
    await shut();
    throw error;
  }
}

// One journey: the run, the body, then the checks every journey ends with. The time it took is
// printed, pass or fail.
export function journey(name, options, body) {
  test(name, { timeout: options.timeoutMs ?? 240000 }, async t => {
    const started = Date.now();
    const stack = await startRun(options);
    let failure;
    try {
      await body(stack);
    } catch (error) {
      failure = error;
    }
    const ranOut = stack.script.ended();
    const seen = failure ? await Promise.all(stack.pages.map(seenOn)) : [];
    await stack.shut();
    const elapsed = `${((Date.now() - started) / 1000).toFixed(1)} s`;
    t.diagnostic(`journey "${name}": ${elapsed}`);
    console.log(`journey "${name}": ${elapsed}`);

    const logged = stack.script.lines.filter(line => logFault.test(line));
    const faults = [...stack.faults];
    if (ranOut) faults.push(`the run ended (status ${stack.script.status()}) before the journey did`);
    if (logged.length) faults.push(`the apps logged:\n  ${logged.join("\n  ")}`);
    if (existsSync(stack.cluster)) faults.push(`the run left its cluster in ${stack.cluster}`);
    if (failure || faults.length) {
      const tail = stack.script.lines.slice(-25).join("\n  ");
      const pages = seen.map((s, i) => `app ${i + 1} showed: ${JSON.stringify(s)}`).join("\n");
      const message = [failure ? String(failure.stack ?? failure) : "the journey's steps passed, but:",
                       ...faults, pages, `the run's last lines:\n  ${tail}`].filter(s => s.length > 0).join("\n");
      throw new Error(message);
    }
  });
}

// Helpers a person's steps share across journeys.

// Signs in from the start screen and waits until the sign-in screen is gone.
export async function signIn(app, email, password = "secret") {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", email);
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", password);
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("SignIn/Canvas/signInButton", false);
}

// The shown screen's header photo opens the menu once the header has wired it; then the entry.
export async function openMenuEntry(app, entry) {
  const profile = await app.page.waitForFunction(() => {
    const e = document.querySelector('[data-path$="/Canvas/Header/Profile"][data-interactable="true"]');
    return e ? e.dataset.path : null;
  }, null, { timeout: 20000 });
  await app.clickPath(await profile.jsonValue());
  await app.clickPath(`MenuPopup/${entry}`);
}

// Answers the page's own question (a dialog the app asks through the page) with the button.
export async function answer(app, label) {
  const button = app.page.locator('.ask[data-ask="dialog"] button', { hasText: label }).first();
  await button.waitFor({ timeout: 20000 });
  await button.click();
}

// Chooses an option of a drop-down's open list by its text and waits until the list is closed.
export async function chooseOption(app, dropdownPath, text) {
  await app.clickPath(dropdownPath);
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length > 0, null, { timeout: 20000 });
  await app.page.locator(".option", { hasText: text }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
}
