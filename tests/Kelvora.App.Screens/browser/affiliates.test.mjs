// Managing connections on the app stack in Chromium: a member opens its affiliates from the
// connection home, creates an organisation in the page and is signed in as it; signed in again
// as the creator, the new child's manage screen offers deactivation and signing in as it; a
// disconnect from another member, confirmed in the page's dialog, leaves both rows inactive.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting"] }],
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee" },
      { email: "bo@example.org", password: "secret", firstName: "Bo", lastName: "Berg" },
    ],
    requests: [{ from: "ana@example.org", to: "bo@example.org", why: "Neighbours", spheres: ["Arts"], accepted: true }],
  });
});
after(async () => { if (app) await app.stop(); });

const chooseOption = async (path, text) => {
  await app.clickPath(path);
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length > 0, null, { timeout: 20000 });
  await app.page.locator(".option", { hasText: text }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
};
const signIn = async email => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", email);
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
};
// From any screen with the header: the menu's connections entry, then the affiliates.
const openAffiliates = async screen => {
  await app.clickPath(`${screen}/Canvas/Header/Profile`);
  await app.clickPath("MenuPopup/LC");
  await app.clickPath("LCHome/Canvas/manageAffiliatesButton");
  await app.untilPath("LCManageAffiliates/Canvas/nameText");
};
const roleOf = async email => (await app.search("mrm", `mrm.email = '${email}'`, ["mrm.memberRoleID"]))[0].memberRoleID;

test("a member creates an organisation from its affiliates and is signed in as it", async () => {
  await signIn("ana@example.org");
  await openAffiliates("MyProfile");
  await app.clickPath("LCManageAffiliates/Canvas/createGroupButton");
  await app.untilPath("LCCreateGroup/Canvas/memberTypeDropdown");
  await chooseOption("LCCreateGroup/Canvas/memberTypeDropdown", "Business");
  await app.typeInto("LCCreateGroup/Canvas/orgNameField", "Lee Studio");
  await app.typeInto("LCCreateGroup/Canvas/orgEmailField", "studio@example.org");
  await app.typeInto("LCCreateGroup/Canvas/adminEmailField", "ana.admin@example.org");
  await chooseOption("LCCreateGroup/Canvas/spheres/SphereDropdown", "Arts");
  // The sub-spheres' list stays open after a tick; a tap elsewhere closes it.
  await app.clickPath("LCCreateGroup/Canvas/spheres/SubSpheres");
  await app.untilText("Painting");
  await app.clickText("Painting");
  await app.clickPath("LCCreateGroup/Canvas/Header/Title");
  await app.untilPath("LCCreateGroup/Canvas/confirmButton");
  await app.clickPath("LCCreateGroup/Canvas/confirmButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  const studio = await roleOf("studio@example.org");
  const [account] = await until(() => app.search("md", `md.member = ${Math.floor(studio / 100)}`, ["md.status", "md.activeRole"]),
                                rows => rows.length === 1 && rows[0].activeRole === studio % 100);
  assert.equal(account.status, 1);
});

test("back as the creator, the child's manage screen offers both of its actions", async () => {
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/SignOut");
  await signIn("ana@example.org");
  await openAffiliates("MyProfile");
  await app.clickPath("LCManageAffiliates/Canvas/bars/affiliatesBar");
  await app.untilPath("LCManageAffiliates/Canvas/bars/ViewWindow/MemberIcon");
  await app.clickPath("LCManageAffiliates/Canvas/bars/ViewWindow/MemberIcon");
  await app.untilPath("LCManageConnection/Canvas/signInButton");
  await app.untilPath("LCManageConnection/Canvas/disconnectButton");
  await app.untilText("Deactivate");
});

test("a disconnect confirmed in the page leaves both rows inactive", async () => {
  const ana = await roleOf("ana@example.org");
  const bo = await roleOf("bo@example.org");
  await openAffiliates("LCManageConnection");
  await app.clickPath("LCManageAffiliates/Canvas/bars/connectionsBar");
  await app.untilPath("LCManageAffiliates/Canvas/bars/ViewWindow/MemberIcon");
  await app.clickPath("LCManageAffiliates/Canvas/bars/ViewWindow/MemberIcon");
  await app.untilPath("LCManageConnection/Canvas/disconnectButton");
  await app.clickPath("LCManageConnection/Canvas/disconnectButton");
  await app.page.waitForSelector('.ask[data-ask="dialog"]', { timeout: 20000 });
  assert.match(await app.page.textContent(".ask"), /Are you sure you want to disconnect from Bo Berg\?/);
  await app.page.click('.ask button:text-is("Yes")');
  await app.untilText("You are no longer connected to Bo Berg.");
  const rows = () => app.search("mc2", `mc2.parentID IN (${ana}, ${bo}) AND mc2.toMemberRoleID IN (${ana}, ${bo})`,
                            ["mc2.parentID", "mc2.status"]);
  await until(rows, found => found.length === 2 && found.every(row => row.status !== 1));
});
