// Entering activity on the app stack in Chromium: Ana owns the seeded project "Harbour", whose
// default task "Create Tasks" she is responsible for. From her task tree the task opens the
// entering screen with a prepared activity (start shown, post hidden); the start in the page
// stores it running (the reverse); cancelling it with "Yes" in the page's dialog leads to her
// tasks; a second start reuses the cancelled row and posting it logs it on the task, and the
// task screen's activity list opens it in the activity view with its texts. The activity rows
// read back from the service. The tests run in order on one app.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [{ email: "ana@example.org", password: "secret", firstName: "Ana" }],
    projects: [{ owner: "ana@example.org", name: "Harbour" }],
  });
});
after(async () => { if (app) await app.stop(); });

const enter = name => `LWEnterActivity/Canvas/${name}`;
const wait = { timeout: 20000 };
const activities = () => app.search("pa", "pa.rowID > 0", ["pa.rowID", "pa.status", "pa.activity", "pa.loggedCosts"]);
const task = async () => (await app.search("pt", "pt.name = 'Create Tasks'", ["pt.status", "pt.loggedCosts"]))[0];

const taskRow = "LWMyTasks/Canvas/Body/MyTasks/MemberTaskProjectItem/rows/MemberTaskDeliverableItem/rows/MemberTaskItem";

// From her task tree, the task's row.
const openFromMyTasks = async () => {
  await app.untilText("1. Create Tasks");
  await app.clickPath(taskRow);
  await app.untilPath(enter("startButton"));
};

test("the task from her task tree opens a prepared activity: start shown, post hidden", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LW");
  await app.clickPath("LWHome/Canvas/myTasksButton");
  await openFromMyTasks();
  await app.untilText("Duration: 0:00");
  assert.equal(await app.isShown(enter("postButton")), false);
  assert.equal(await app.isShown(enter("cancelButton")), false);
  assert.deepEqual(await activities(), []);
});

test("the start in the page stores a running activity and swaps start for post", async () => {
  await app.typeInto(enter("descriptionField"), "Listed the tasks");
  await app.typeInto(enter("costField"), "15");
  await app.clickPath(enter("startButton"));
  await app.untilPath(enter("postButton"));
  await app.untilPath(enter("startButton"), false);
  assert.ok(await app.isShown(enter("cancelButton")));
  const rows = await until(activities, r => r.length === 1 && r[0].status === 60);
  assert.equal(rows[0].activity, "Listed the tasks");
  assert.equal(rows[0].loggedCosts, 15);
  await until(task, t => t.status === 60);
});

test("a cancel answered Yes in the page discards it and leads to her tasks", async () => {
  await app.clickPath(enter("cancelButton"));
  await app.page.waitForFunction(() => document.querySelector('.ask[data-ask="dialog"]'), null, wait);
  await app.page.click('.ask button:text-is("Yes")');
  await app.untilPath(enter("cancelButton"), false);
  await app.untilText("1. Create Tasks");
  await until(activities, r => r.length === 1 && r[0].status === -60);
  await until(task, t => t.status === 1);
});

test("a second start reuses the cancelled row; posting logs it on the task", async () => {
  const [cancelled] = await activities();
  await openFromMyTasks();
  await app.typeInto(enter("descriptionField"), "Listed them again");
  await app.typeInto(enter("costField"), "20");
  await app.clickPath(enter("startButton"));
  await app.untilPath(enter("postButton"));
  await until(activities, r => r.length === 1 && r[0].status === 60);
  await app.clickPath(enter("postButton"));
  await app.untilPath(enter("postButton"), false);
  await app.untilText("1. Create Tasks");
  const rows = await until(activities, r => r.length === 1 && r[0].status === 65);
  assert.equal(rows[0].rowID, cancelled.rowID);
  assert.equal(rows[0].activity, "Listed them again");
  await until(task, t => t.loggedCosts === 20 && t.status === 1);
});

test("the posted activity opens from the task screen's activity list in the activity view", async () => {
  await app.clickPath("LWMyTasks/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LW");
  await app.clickPath("LWHome/Canvas/myProjectsButton");
  await app.clickPath("LWViewProjects/Canvas/Body/contentTransform/ProjectCard");
  await app.clickPath("LWProject/Canvas/Table/Tasks");
  // The first task row under its deliverable.
  const taskRowPath = await until(() => app.page.evaluate(() => [...document.querySelectorAll("[data-path]")]
    .map(e => e.dataset.path).find(p => /^LWProject\/Canvas\/Lists\/ProjectTasks\/[^/]+\/rows\/[^/]+$/.test(p)) ?? null),
  found => found !== null);
  await app.clickPath(taskRowPath);
  await app.clickPath("LWTask/Canvas/existing/activityCountCell");
  await app.clickPath("LWTask/Canvas/existing/lists/TaskActivity/TaskActivityItem");
  await app.untilPath("LWActivity/Canvas/descriptionField");
  await app.page.waitForFunction(
    () => [...document.querySelectorAll('[data-path^="LWActivity/"]')].some(e => /Listed them again/.test(e.textContent)),
    null, wait);
  await app.untilText("1. Create Tasks");
  await app.untilText("Harbour");
});
