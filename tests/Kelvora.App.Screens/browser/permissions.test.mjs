// A project's member profile and its permission editor on the app stack in Chromium: Ana owns a
// project timing its first task; her row in the project's member list opens her project
// profile with its counts, and on the permission editor the flag boxes are drawn on and off as
// the flag rule sets them after taps in the page, the flags read back from the service.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [{ email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee" }],
    projects: [{ owner: "ana@example.org", name: "Harbour", deliverables: [{ name: "Plan", tasks: ["Plan 1"] }],
                 runningActivity: true }],
  });
});
after(async () => { if (app) await app.stop(); });

const profile = name => `LWProjectMemberProfile/Canvas/${name}`;
const editor = name => `LWProjectPermissions/Canvas/${name}`;
const flags = ["View", "ViewPermissions", "Add", "Edit", "Delete", "EditPermissions"];
const wait = { timeout: 20000 };
const untilTextAt = (path, text) => app.page.waitForFunction(
  ([p, t]) => document.querySelector(`[data-path="${p}"]`)?.textContent === t, [path, text], wait);
// Until the boxes of exactly these flags show their check marks.
const untilBoxesOn = async on => {
  for (const flag of flags) await app.untilPath(editor(`Flags/${flag}/Box/Checkmark`), on.includes(flag));
};
// The involved flags of the project's own set, as the service holds them (one truth value per flag).
const involvedFlags = async () => {
  const [project] = await app.search("pm5", "pm5.name = 'Harbour'", ["pm5.permissionsID"]);
  const [set] = await app.search("pm", `pm.rowID = ${project.permissionsID}`, ["pm.involvedFlags"]);
  return set.involvedFlags;
};

test("the member list opens the owner's project profile with its counts", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LW");
  await app.clickPath("LWHome/Canvas/myProjectsButton");
  await app.clickPath("LWViewProjects/Canvas/Body/contentTransform/ProjectCard");
  await app.untilText("Members: 1");
  await app.clickPath("LWProject/Canvas/Table/Members");
  await app.clickPath("LWProject/Canvas/Lists/ProjectMembers/ProjectMemberItem");
  await untilTextAt(profile("projectButton/projectNameText"), "Harbour");
  await untilTextAt(profile("Table/tasksCell/Label"), "Tasks: 1");
  await untilTextAt(profile("Table/activityCell/Label"), "Activity: 1");
  // Her task is open below the cells; her own profile says nothing of a connection.
  await app.untilPath(profile("Lists/MemberTaskDeliverables/MemberTaskDeliverableItem/header"));
  assert.equal(await app.isShown(profile("ConnectionDetails/Text")), false);
});

test("the flag boxes follow the flag rule as they are tapped", async () => {
  await app.clickPath(profile("projectButton"));
  await app.clickPath("LWProject/Canvas/permissionsButton");
  await untilTextAt(editor("projectNameText"), "Permissions for Harbour");
  await untilBoxesOn(["View"]);  // any member: everyone's View
  await app.clickPath(editor("Flags/Add/Box"));
  await untilBoxesOn(["View", "Add"]);
  await until(involvedFlags, bits => Array.isArray(bits) && bits.filter(Boolean).length === 2);
  await app.clickPath(editor("Flags/EditPermissions/Box"));
  await untilBoxesOn(flags);
  await app.clickPath(editor("Flags/ViewPermissions/Box"));
  await untilBoxesOn(["View", "Add", "Edit", "Delete"]);
  await app.clickPath(editor("Flags/View/Box"));
  await untilBoxesOn([]);
  await until(involvedFlags, bits => Array.isArray(bits) && bits.length === 6 && bits.every(bit => !bit));
});
