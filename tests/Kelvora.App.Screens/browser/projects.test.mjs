// Project work on the app stack in Chromium: the menu's "Projects" entry opens the project-work
// home, which leads to the member's projects (newest first), tasks and the project search; a
// project card opens the project screen, whose cells keep their texts inside them. A member who
// may only look sees no add button but the needs one, no delete and no permissions button; the
// owner deletes the project through the page's question, lands on the project list without its
// card, and Back leads home.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana" },
      { email: "cy@example.org", password: "secret", firstName: "Cy" },
    ],
    projects: [
      {
        owner: "ana@example.org", name: "Harbour", members: ["cy@example.org"], roles: ["Lead"],
        deliverables: [{ name: "Plan", tasks: ["Plan 1", "Plan 2"] }, { name: "Ship", tasks: ["Ship 1"] }],
      },
      { owner: "ana@example.org", name: "Alpha", runningActivity: true },  // the newest
    ],
  });
});
after(async () => { if (app) await app.stop(); });

const home = name => `LWHome/Canvas/${name}`;
const project = name => `LWProject/Canvas/${name}`;
const cells = ["Deliverables", "Tasks", "Members", "Photos", "Needs", "Roles", "Documents", "DateStarted",
               "DateClosed", "PercentComplete"];

async function signIn(email) {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", email);
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("SignIn/Canvas/signInButton", false);
}
// The shown screen's header photo opens the menu once the header has wired it (until then it
// takes no taps); then the entry is tapped.
async function openMenuEntry(entry) {
  const profile = await app.page.waitForFunction(() => {
    const e = document.querySelector('[data-path$="/Canvas/Header/Profile"][data-interactable="true"]');
    return e ? e.dataset.path : null;
  }, null, { timeout: 20000 });
  await app.clickPath(await profile.jsonValue());
  await app.clickPath(`MenuPopup/${entry}`);
}
// Back once the header has wired it.
async function back(screen) {
  const path = `${screen}/Canvas/Header/Back`;
  await app.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"][data-interactable="true"]`), path, { timeout: 20000 });
  await app.clickPath(path);
}
// Each card's name, top to bottom.
const cardNames = () => app.page.evaluate(() =>
  [...document.querySelectorAll('[data-path="LWViewProjects/Canvas/Body/contentTransform/ProjectCard/nameText"]')]
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map(e => e.textContent.trim()));
// Until the cards are these, in any order: projects seeded within one second of each other tie
// on their update time (the service tests check the order).
const untilCards = async names => {
  const stop = Date.now() + 20000;
  const key = list => JSON.stringify([...list].sort());
  for (;;) {
    const shown = await cardNames();
    if (key(shown) === key(names)) return;
    assert.ok(Date.now() < stop, `cards ${JSON.stringify(shown)}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
};
const shownPath = path => app.page.evaluate(p => {
  const e = document.querySelector(`[data-path="${p}"]`);
  return !!e && e.getClientRects().length > 0;
}, path);
async function answer(label) {
  const button = app.page.locator('.ask[data-ask="dialog"] button', { hasText: label }).first();
  await button.waitFor({ timeout: 20000 });
  await button.click();
}

test("the menu's Projects entry opens the project-work home and its screens", async () => {
  await signIn("ana@example.org");
  await openMenuEntry("LW");
  await app.untilPath(home("myProjectsButton"));
  await app.untilPath(home("currentActivityButton"));  // the seeded activity runs

  await app.clickPath(home("myTasksButton"));
  await app.untilText("Show Completed");  // the tree's toggle: the tree is shown
  await app.untilPath("LWMyTasks/Canvas/noneMessage", false);
  await openMenuEntry("LW");
  await app.untilPath(home("currentActivityButton"));
  await app.clickPath(home("findProjectButton"));
  await app.untilPath("LWFindProjects/Canvas/Header");
  await openMenuEntry("LW");
  await app.untilPath(home("currentActivityButton"));

  await app.clickPath(home("myProjectsButton"));
  await untilCards(["Alpha", "Harbour"]);
  assert.equal(await shownPath("LWViewProjects/Canvas/noneMessage"), false);
});

test("a card opens the project, whose cells keep their texts inside them", async () => {
  await app.clickText("Harbour");
  await app.untilPath(project("Table/Deliverables"));
  // The project's first deliverable and task, made with it, and the seeded two and three.
  await app.untilText("Deliverables: 3");
  await app.untilText("Tasks: 4");
  const boxes = await app.page.evaluate(names => names.map(name => {
    const cell = document.querySelector(`[data-path="LWProject/Canvas/Table/${name}"]`);
    const label = document.querySelector(`[data-path="LWProject/Canvas/Table/${name}/Label"]`);
    if (!cell || !label) return { name, missing: true };
    const range = document.createRange();
    range.selectNodeContents(label);
    const text = range.getBoundingClientRect();
    const box = cell.getBoundingClientRect();
    return { name, text: label.textContent, inside: text.left >= box.left - 0.5 && text.right <= box.right + 0.5 &&
                                                    text.top >= box.top - 0.5 && text.bottom <= box.bottom + 0.5 };
  }), cells);
  for (const box of boxes) {
    assert.ok(!box.missing, `${box.name} is drawn`);
    assert.ok(box.text.length > 0, `${box.name} has a text`);
    assert.ok(box.inside, `${box.name}: "${box.text}" lies inside its cell`);
  }
  const page = await app.page.evaluate(() => document.body.innerText);
  assert.ok(!page.includes("NaN"), "no text reads NaN");
  assert.ok(await shownPath(project("deleteButton")));
  assert.ok(await shownPath(project("permissionsButton")));
});

test("a member who may only look sees only the needs add button and no delete or permissions", async () => {
  await openMenuEntry("SignOut");
  await signIn("cy@example.org");
  await app.untilPath(home("myProjectsButton"));  // the last home screen shown
  await app.page.waitForFunction(() => !document.querySelector('[data-path^="LoadingPopup"]'), null, { timeout: 20000 });
  assert.equal(await shownPath(home("currentActivityButton")), false, "Cy times nothing");
  await app.clickPath(home("myProjectsButton"));
  await untilCards(["Harbour"]);
  await app.clickText("Harbour");
  await app.untilText("Deliverables: 3");
  await app.untilPath(project("deleteButton"), false);
  for (const name of ["Deliverables", "Tasks", "Members", "Photos"]) {
    assert.equal(await shownPath(project(`Table/${name}/AddButton`)), false, `${name} add button`);
  }
  assert.equal(await shownPath(project("Table/Needs/AddButton")), true);
  assert.equal(await shownPath(project("permissionsButton")), false);
  assert.equal(await shownPath(project("deleteButton")), false);
});

test("the owner deletes the project in the page's question and Back leads home", async () => {
  await openMenuEntry("SignOut");
  await signIn("ana@example.org");
  await app.untilPath(home("myProjectsButton"));
  await app.clickPath(home("myProjectsButton"));
  await untilCards(["Alpha", "Harbour"]);
  await app.clickText("Harbour");
  await app.untilText("Deliverables: 3");

  await app.clickPath(project("deleteButton"));
  await answer("No");
  await app.untilText("Deliverables: 3");
  assert.ok(await shownPath(project("deleteButton")));

  await app.clickPath(project("deleteButton"));
  await answer("Yes");
  await untilCards(["Alpha"]);
  await back("LWViewProjects");
  await app.untilPath(home("myProjectsButton"));
});
