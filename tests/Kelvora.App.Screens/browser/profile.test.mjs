// The own profile on the app stack in Chromium: a member with two roles signs in and lands on
// MyProfile with the profile body's sections, switches to the other role from the role
// drop-down, and changes the role's photo through the page's file chooser; the role's photo id
// is read back from the service.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { solidPng, startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    members: [{ email: "ana@example.org", password: "secret", firstName: "Ana", roleNames: ["Designer", "Coach"] }],
  });
});
after(async () => { if (app) await app.stop(); });

const my = name => `MyProfile/Canvas/${name}`;
// The options of the drop-down's open list, as the page draws them.
const optionTexts = () => app.page.evaluate(() => [...document.querySelectorAll(".option")].map(o => o.textContent));

test("signing in opens the own profile with its title, role options and profile sections", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath(my("roleDropdown"));
  await app.untilText("Ana's Profile");
  await app.untilText("Designer");
  for (const bar of ["Bio", "Contact", "Spheres"]) await app.untilText(bar);
});

test("choosing the other role signs it in and the profile shows it", async () => {
  await app.clickPath(my("roleDropdown"));
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length > 0, null, { timeout: 20000 });
  assert.deepEqual(await optionTexts(), ["Designer", "Coach", "New Role"]);
  await app.page.locator(".option", { hasText: "Coach" }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
  await app.untilText("Coach");
  // The switch is stored on the account: its active role is the second one.
  const [first] = await app.search("mrm", "mrm.email = 'ana@example.org'", ["mrm.memberRoleID"]);
  const member = Math.floor(first.memberRoleID / 100);
  await until(() => app.search("md", `md.member = ${member}`, ["md.activeRole"]),
              rows => rows.length === 1 && rows[0].activeRole === 1);
  await app.untilText("Coach");

});

test("a picture chosen in the page's file chooser becomes the role's photo", async () => {
  // The role signed in now: the second of the account (role index 1).
  const [first] = await app.search("mrm", "mrm.email = 'ana@example.org'", ["mrm.memberRoleID"]);
  const coach = first.memberRoleID + 1;
  const picture = () => app.page.evaluate(
    p => document.querySelector(`[data-path="${p}"]`)?.style.backgroundImage ?? "", my("profileImage"));
  assert.equal(await picture(), "", "no photo yet");
  // The photo takes taps once the reloaded profile's photo step is done; the page then asks for
  // the picture with a file input of its own.
  await app.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"][data-interactable="true"]`), my("profileImage"), { timeout: 20000 });
  await app.clickPath(my("profileImage"));
  const input = '.ask[data-ask="image"] input[type="file"]';
  await app.page.waitForSelector(input, { timeout: 20000 });
  const [chooser] = await Promise.all([app.page.waitForEvent("filechooser"), app.page.click(input)]);
  await chooser.setFiles({ name: "photo.png", mimeType: "image/png", buffer: solidPng(64, 48, [200, 40, 40]) });
  await app.untilText("Crop");
  await app.clickText("Crop");
  await until(picture, shown => shown.includes("texture"));
  const [row] = await until(() => app.search("mrm", `mrm.memberRoleID = ${coach}`, ["mrm.memberPhotoID"]),
                            rows => rows.length === 1 && rows[0].memberPhotoID != null);
  assert.ok(row.memberPhotoID > 0);
});
