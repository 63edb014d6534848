// Project creation on the app stack in Chromium, on a seeded sphere graph and one member: the
// form shows its notice until name, mission, reason and spheres are in, then its create button;
// creating opens the new project with the header's running activity (the seeded project
// defaults make the insert work); a need created there with a date picked in the page is listed
// as "Need 1", read back from the service.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting", "Sculpture"] }],
    members: [{ email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee" }],
  });
});
after(async () => { if (app) await app.stop(); });

const wait = { timeout: 20000 };
const create = name => `LWCreateProject/Canvas/${name}`;
const form = name => create(`ProjectData/${name}`);
const need = name => `LWProjectNeed/Canvas/${name}`;
const textAt = path => app.page.evaluate(p => document.querySelector(`[data-path="${p}"]`)?.textContent ?? null, path);
const chooseOption = async (path, text) => {
  await app.clickPath(path);
  await app.page.locator(".option", { hasText: text }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, wait);
};

test("the form shows its notice until it is complete, then the create button", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LW");
  await app.clickPath("LWHome/Canvas/createProjectButton");

  await app.untilPath(create("notFinishedMessage"));
  assert.equal(await app.isShown(create("createButton")), false);
  await app.typeInto(form("ProjectName"), "Harbour");
  await app.typeInto(form("Mission"), "Build boats");
  await chooseOption(form("Reason"), "Business");
  assert.equal(await app.isShown(create("createButton")), false, "no spheres yet");
  assert.ok(await app.isShown(create("notFinishedMessage")));
  await chooseOption(form("Spheres/SphereDropdown"), "Arts");
  await app.clickPath(form("Spheres/SubSpheres"));
  await app.untilText("Painting");
  await app.clickText("Painting");
  await app.clickPath("LWCreateProject/Canvas/Header/Title");  // closes the list

  await app.untilPath(create("createButton"));
  await app.untilPath(create("notFinishedMessage"), false);
});

test("creating opens the project with the header's running activity", async () => {
  await app.clickPath(create("createButton"));
  await app.untilPath("LWProject/Canvas/Table/Needs");
  await app.untilPath("LWProject/Canvas/Header/Activity");
  const [project] = await app.search("pm5", "pm5.name = 'Harbour'", ["pm5.rowID", "pm5.permissionsID"]);
  assert.ok(project, "the project is on the service");
  assert.ok(project.permissionsID > 0, "with its own permission set");
});

test("a need created with a date picked in the page is listed as Need 1", async () => {
  await app.clickPath("LWProject/Canvas/Table/Needs/AddButton");
  await app.untilPath(need("form/headlineField"));
  await app.untilText("+ New Need");
  await app.typeInto(need("form/headlineField"), "Crew");
  await app.clickPath(need("form/details/ViewWindow/activeUntilCell"));
  await app.page.waitForFunction(() => document.querySelector('.ask[data-ask="date"] input[type="date"]'), null, wait);
  await app.page.fill('.ask input[type="date"]', "2027-03-01");
  await app.page.click('.ask button:text-is("OK")');
  await app.clickPath(need("form/createButton"));

  await app.untilPath(need("existing/longDescCell"));
  await app.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"]`)?.textContent === "Need 1", need("needDropdown/Caption"), wait);
  assert.equal(await textAt(need("needDropdown/Caption")), "Need 1");
  const rows = await until(() => app.search("pn", "pn.status = 1", ["pn.num", "pn.needID"]), r => r.length === 1);
  assert.equal(rows[0].num, 0);
  const [stored] = await app.search("nm2", `nm2.rowID = ${rows[0].needID}`, ["nm2.headline", "nm2.activeUntilDate"]);
  assert.equal(stored.headline, "Crew");
  assert.match(String(stored.activeUntilDate), /^2027-03-01/);
});
