// Taking a project down: the owner deletes a project, answering No first and Yes then in the
// page's question; it leaves the owner's and the member's project lists and the member's task
// list. Stored: the project, its member rows and its member tasks Inactive.
import assert from "node:assert/strict";
import { answer, journey, openMenuEntry, signIn, until } from "./journey.mjs";

const home = name => `LWHome/Canvas/${name}`;
const project = name => `LWProject/Canvas/${name}`;
const cardNames = app => app.page.evaluate(() =>
  [...document.querySelectorAll('[data-path="LWViewProjects/Canvas/Body/contentTransform/ProjectCard/nameText"]')]
    .map(e => e.textContent.trim()).sort());
const visible = (app, path) => app.page.evaluate(p => {
  const e = document.querySelector(`[data-path="${p}"]`);
  return !!e && e.getClientRects().length > 0;
}, path);

// Opens the member's projects from project-work home and waits for these cards.
async function projectCards(app, names) {
  await openMenuEntry(app, "LW");
  await app.clickPath(home("myProjectsButton"));
  if (names.length === 0) {
    await until(() => visible(app, "LWViewProjects/Canvas/noneMessage"), shown => shown);
  }
  return until(() => cardNames(app), shown => JSON.stringify(shown) === JSON.stringify(names));
}
// Opens the member's task list from project-work home and waits until it is loaded: the
// project's row shown, or only the message that there are none (the message is up while the
// tree loads); answers whether the project is there.
async function taskListShows(app, name) {
  await openMenuEntry(app, "LW");
  await app.clickPath(home("myTasksButton"));
  await app.untilText("My Tasks");
  const shown = await until(() => app.page.evaluate(n => {
    if (document.querySelector('[data-path^="LoadingPopup"]')) return null;
    const texts = [...document.querySelectorAll('[data-path^="LWMyTasks/"]')]
      .filter(e => e.children.length === 0 && e.getClientRects().length > 0).map(e => e.textContent.trim());
    if (texts.includes(n)) return true;
    // An empty list hides its tree (and the tree's toggle) and keeps the message.
    return texts.includes("You have no tasks.") && !texts.includes("Show Completed") ? false : null;
  }, name), value => value !== null);
  return shown;
}

journey("the owner deletes a project after a first No; it leaves both people's lists", {
  apps: 2,
  scenario: {
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana" },
      { email: "cy@example.org", password: "secret", firstName: "Cy" },
    ],
    projects: [
      { owner: "ana@example.org", name: "Harbour", members: ["cy@example.org"],
        deliverables: [{ name: "Plan", tasks: ["Plan 1"], responsible: ["cy@example.org"] }] },
      { owner: "ana@example.org", name: "Alpha" },
    ],
  },
}, async run => {
  const [owner, member] = run.apps;
  await signIn(owner, "ana@example.org");
  await signIn(member, "cy@example.org");
  await projectCards(member, ["Harbour"]);
  assert.ok(await taskListShows(member, "Harbour"), "the member's task list holds the project's task");

  await projectCards(owner, ["Alpha", "Harbour"]);
  await owner.clickText("Harbour");
  await owner.untilText("Deliverables: 2");
  await owner.clickPath(project("deleteButton"));
  await answer(owner, "No");
  await owner.untilText("Deliverables: 2");
  const [[kept]] = await run.sql("SELECT status FROM pm5 WHERE name = 'Harbour'");
  assert.equal(kept, "1", "No keeps the project");

  await owner.clickPath(project("deleteButton"));
  await answer(owner, "Yes");
  await until(() => cardNames(owner), shown => JSON.stringify(shown) === JSON.stringify(["Alpha"]));
  await projectCards(owner, ["Alpha"]);

  const [[id, status]] = await run.sql("SELECT rowid, status FROM pm5 WHERE name = 'Harbour'");
  assert.equal(status, "-1", "the project is Inactive");
  const members = await run.sql(`SELECT memberroleid, status FROM pm6 WHERE parentid = ${id} ORDER BY memberroleid`);
  assert.deepEqual(members.map(([, s]) => s), ["-1", "-1"], `its member rows are Inactive: ${JSON.stringify(members)}`);
  const tasks = await run.sql(`SELECT parentid, status FROM mt2 WHERE projectid = ${id} ORDER BY parentid`);
  assert.equal(tasks.length, 2, "the owner's and the member's task rows");
  assert.deepEqual(tasks.map(([, s]) => s), ["-1", "-1"], `its member tasks are Inactive: ${JSON.stringify(tasks)}`);
  const [[alpha]] = await run.sql("SELECT status FROM pm5 WHERE name = 'Alpha'");
  assert.equal(alpha, "1", "the other project stays");
  // The member's lists, read after signing in again: an app signed in during the deletion
  // keeps showing the project and its task from the rows it holds.
  await openMenuEntry(member, "SignOut");
  await signIn(member, "cy@example.org");
  await projectCards(member, []);
  assert.equal(await taskListShows(member, "Harbour"), false, "the task left the member's task list");
});
