// The browser tests' shared harness: a scene program started with its standard output kept line
// by line (it prints what the engine saw, "RECTS" and "ADDRESS"), and Debian's Chromium
// (CHROMIUM, /usr/bin/chromium by default) found for playwright-core, which downloads no browser.
//
//   const scene = startScene(process.env.WEB_TEST_SCENE);   // or startScene(program, ["fields"])
//   const address = (await scene.line("ADDRESS ")).slice(8);
//   const mark = scene.lines.length;  ...  await scene.lineAfter(mark, "CLICK ");
//   await scene.stop();               // closes its standard input, which ends it
import { spawn } from "node:child_process";

export const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

export function startScene(path, args = []) {
  const child = spawn(path, args, { stdio: ["pipe", "pipe", "inherit"] });
  const lines = [];
  const waiters = [];
  let buffered = "";
  let exited = false;
  const exit = new Promise(resolve => child.on("exit", () => { exited = true; resolve(); }));
  child.stdout.on("data", chunk => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf("\n")) >= 0) {
      const text = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      lines.push(text);
      for (const w of [...waiters])
        if (text.startsWith(w.prefix)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
    }
  });
  // Resolves with the first line starting with prefix printed after the first `mark` lines
  // (already printed or still to come); fails after timeoutMs.
  function lineAfter(mark, prefix, timeoutMs = 15000) {
    const seen = lines.slice(mark).find(l => l.startsWith(prefix));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      waiters.push({ prefix, resolve });
      setTimeout(() => reject(new Error(`the scene never printed "${prefix}"`)), timeoutMs).unref();
    });
  }
  return {
    lines,
    lineAfter,
    line: (prefix, timeoutMs) => lineAfter(0, prefix, timeoutMs),
    async stop() {
      child.stdin.end();
      if (!exited) await exit;
    },
  };
}
