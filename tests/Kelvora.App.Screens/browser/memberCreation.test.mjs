// The member-creation screens on the app stack in Chromium: a newcomer signs up (confirm shows
// only once every shown field is valid), accepts on the welcome screen and lands on its own
// profile, the account Active on the service; "New Role" there makes a second role; an app
// older than the service's minimum version shows the update screen's text.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => { app = await startApp({ members: [] }); });
after(async () => { if (app) await app.stop(); });

const form = name => `SignUp/Canvas/${name}`;

test("a newcomer signs up, accepts on the welcome screen and lands on its profile, Active", async () => {
  await app.clickPath("Main/Canvas/signUpButton");
  await app.untilPath(form("firstNameField"));
  await app.typeInto(form("firstNameField"), "Kit");
  await app.typeInto(form("lastNameField"), "Moran");
  await app.typeInto(form("emailField"), "kit@example.org");
  await app.typeInto(form("passwordField"), "s3cret-pass");
  assert.equal(await app.isShown(form("confirmButton")), false, "unfinished while the repeat is missing");
  await app.typeInto(form("passwordConfirmField"), "s3cret-pass");
  await app.untilPath(form("confirmButton"));
  await app.clickPath(form("confirmButton"));
  await app.untilText("Hi Kit!");
  assert.deepEqual(await app.search("mrm", "mrm.email = 'kit@example.org'", ["mrm.memberRoleID"]), [],
                   "nothing stored before the accept");
  await app.clickPath("WelcomeNewMember/Canvas/acceptButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  const [role] = await until(() => app.search("mrm", "mrm.email = 'kit@example.org'", ["mrm.memberRoleID"]),
                             rows => rows.length === 1);
  const [account] = await app.search("md", `md.member = ${Math.floor(role.memberRoleID / 100)}`, ["md.status"]);
  assert.equal(account.status, 1);
});

test("New Role on the own profile makes a second role of the account", async () => {
  await app.clickPath("MyProfile/Canvas/roleDropdown");
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length > 0, null, { timeout: 20000 });
  await app.page.locator(".option", { hasText: "New Role" }).first().click();
  await app.untilPath("NewRole/Canvas/emailField");
  await app.typeInto("NewRole/Canvas/emailField", "kit.coach@example.org");
  await app.untilPath("NewRole/Canvas/confirmButton");
  await app.clickPath("NewRole/Canvas/confirmButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  const [first] = await app.search("mrm", "mrm.email = 'kit@example.org'", ["mrm.memberRoleID"]);
  const [second] = await until(() => app.search("mrm", "mrm.email = 'kit.coach@example.org'", ["mrm.memberRoleID", "mrm.roleName"]),
                               rows => rows.length === 1);
  assert.equal(second.memberRoleID, first.memberRoleID + 1);
  assert.equal(second.roleName, "New Role");
});

test("an app older than the minimum version shows the update screen's text", async () => {
  const old = await startApp({ members: [] }, {
    settings: new URL("../../Kelvora.App/Main/update-required.json", import.meta.url).pathname,
  });
  try {
    await old.untilText(
      "This application is version 1.0.0. The latest version is version 99.0. Please update to the latest version.");
  } finally {
    await old.stop();
  }
});
