// The project-work home on the app stack in Chromium, on a seeded world: Ana owns "Alpha" and
// then "Beta" and is timing an activity in Beta; Bo takes part in nothing and times nothing. The
// menu opens the home, whose buttons lead to the project cards (newest first), the task tree and
// the project search.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana" },
      { email: "bo@example.org", password: "secret", firstName: "Bo" },
    ],
    projects: [
      { owner: "ana@example.org", name: "Alpha" },
      { owner: "ana@example.org", name: "Beta", runningActivity: true },
    ],
  });
});
after(async () => { if (app) await app.stop(); });

const home = name => `LWHome/Canvas/${name}`;
const text = path => app.page.evaluate(p => {
  const e = document.querySelector(`[data-path="${p}"]`);
  return e ? e.textContent.trim() : null;
}, path);

const signIn = async email => {
  await app.untilPath("Main/Canvas/signInButton");
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", email);
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("SignIn/Canvas/signInButton", false);
};
// The main menu from the shown screen's header, then its entry.
const menu = async (screen, entry) => {
  await app.untilPath(`${screen}/Canvas/Header/Profile`);
  await app.clickPath(`${screen}/Canvas/Header/Profile`);
  await app.untilPath(`MenuPopup/${entry}`);
  await app.clickPath(`MenuPopup/${entry}`);
};

test("the menu opens the home, which shows the running activity and lists the projects newest first", async () => {
  await signIn("ana@example.org");
  await menu("MyProfile", "LW");
  await app.untilPath(home("currentActivityButton"));
  await app.clickPath(home("myProjectsButton"));
  const cards = "LWViewProjects/Canvas/Body/contentTransform";
  await app.untilPath(`${cards}/#1/nameText`);
  assert.equal(await text(`${cards}/#0/nameText`), "Beta");
  assert.equal(await text(`${cards}/#1/nameText`), "Alpha");
  assert.equal(await app.isShown("LWViewProjects/Canvas/noneMessage"), false);
});

test("my tasks shows the tree and find projects its header", async () => {
  await menu("LWViewProjects", "LW");
  await app.untilPath(home("myTasksButton"));
  await app.clickPath(home("myTasksButton"));
  await app.untilPath("LWMyTasks/Canvas/Body/MyTasks");
  await app.untilPath("LWMyTasks/Canvas/noneMessage", false);
  await menu("LWMyTasks", "LW");
  await app.untilPath(home("findProjectButton"));
  await app.clickPath(home("findProjectButton"));
  await app.untilPath("LWFindProjects/Canvas/Header");
});

test("a member timing nothing gets no activity button", async () => {
  await menu("LWFindProjects", "SignOut");
  await signIn("bo@example.org");
  await app.untilPath("SignIn/Canvas", false);
  const shown = await app.page.evaluate(() => document.querySelector('[data-path$="/Canvas/Header/Profile"]')
    ?.dataset.path.split("/")[0]);
  if (shown !== "LWHome") await menu(shown, "LW");
  await app.untilPath(home("myProjectsButton"));
  assert.equal(await app.isShown(home("currentActivityButton")), false);
});
