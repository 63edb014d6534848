// The task screen on the app stack in Chromium, over Ana's seeded project "Harbour" whose last
// deliverable is "Build" (task "Frame"): from the project's tasks add button she enters a new
// task with an estimate and creates it, which raises Build's estimate on the service; on the new
// task, for which she is not responsible, the activity add button is drawn disabled and a tap
// on it opens nothing; a document she adds in the page is stored and listed. The tests run in
// order on one app.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [{ email: "ana@example.org", password: "secret", firstName: "Ana" }],
    projects: [{ owner: "ana@example.org", name: "Harbour", deliverables: [{ name: "Build", tasks: ["Frame"] }] }],
  });
});
after(async () => { if (app) await app.stop(); });

const task = name => `LWTask/Canvas/${name}`;
const wait = { timeout: 20000 };
const hours = text => {
  // A duration as the service writes it: "[d.]hh:mm:ss".
  const m = String(text ?? "").match(/^(?:(\d+)\.)?(\d+):(\d+):(\d+)/);
  return m ? Number(m[1] ?? 0) * 24 + Number(m[2]) + Number(m[3]) / 60 : NaN;
};
// Until the screen's header takes taps (it is wired once the screen has loaded).
const loaded = screen => app.page.waitForFunction(
  p => document.querySelector(`[data-path="${p}"]`)?.dataset.interactable === "true", `${screen}/Canvas/Header/Back`, wait);
const background = path => app.page.evaluate(
  p => getComputedStyle(document.querySelector(`div[data-path="${p}"]`)).backgroundColor, path);

test("a task created in the page with an estimate raises its deliverable's estimate", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LW");
  await app.page.waitForFunction(() => !document.querySelector('[data-path^="MenuPopup"]'), null, wait);
  await loaded("LWHome");
  await app.clickPath("LWHome/Canvas/myProjectsButton");
  await loaded("LWViewProjects");
  await app.clickPath("LWViewProjects/Canvas/Body/contentTransform/ProjectCard");
  await loaded("LWProject");
  await app.clickPath("LWProject/Canvas/Table/Tasks/AddButton");

  // The new-task form of the last deliverable.
  await app.untilText("+ New Task");
  await app.typeInto(task("form/nameField"), "Pack");
  await app.clickPath(task("form/estHoursCell"));
  await app.typeInto(task("form/estHoursCell/FieldDisplay/estHoursCell"), "6");
  await app.untilText("Estimated hours: 6");
  await app.clickPath(task("form/createButton"));
  await app.untilPath(task("existing/activityCountCell/AddButton"));

  const [build] = await app.search("pd", "pd.name = 'Build'", ["pd.rowID"]);
  await until(() => app.search("pt", `pt.name = 'Pack' AND pt.parentID = ${build.rowID}`, ["pt.rowID"]),
              rows => rows.length === 1);
  await until(() => app.search("pd", `pd.rowID = ${build.rowID}`, ["pd.estimatedTime"]),
              rows => hours(rows[0]?.estimatedTime) === 6);
});

test("for a member not responsible for the task the activity add button is disabled", async () => {
  const add = task("existing/activityCountCell/AddButton");
  await app.page.waitForFunction(p => document.querySelector(`[data-path="${p}"]`)?.dataset.interactable === "false",
                                 add, wait);
  // Drawn otherwise than the documents' add button, which takes taps.
  const docs = task("existing/docsCountCell/AddButton");
  await app.page.waitForFunction(p => document.querySelector(`[data-path="${p}"]`)?.dataset.interactable === "true",
                                 docs, wait);
  assert.notEqual(await background(add), await background(docs));
  const box = await app.page.locator(`[data-path="${add}"]`).first().boundingBox();
  await app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  // A tap on the documents' add button after it: once its popup shows, the engine had both.
  await app.clickPath(docs);
  await app.untilPath("DocumentPopup/Buttons/Confirm");
  assert.ok(await app.isShown(task("existing/activityCountCell")), "the task screen stays");
});

test("a document added in the page is stored and listed", async () => {
  await app.typeInto("DocumentPopup/DocumentName", "Packing list");
  await app.typeInto("DocumentPopup/DocumentLink", "https://example.org/packing");
  await app.clickPath("DocumentPopup/Buttons/Confirm");
  await app.untilText("Packing list");
  const [doc] = await until(() => app.search("pd2", "pd2.url = 'https://example.org/packing'", ["pd2.rowID"]),
                            rows => rows.length === 1);
  await until(() => app.search("pt", "pt.name = 'Pack'", ["pt.docList"]),
              rows => String(rows[0]?.docList ?? "").includes(String(doc.rowID)));
  await app.untilText("Documents: 1");
});
