// Inviting a member to a project on the app stack in Chromium: the owner opens the member
// search from the project's members add button; a project member's tile is dimmed and takes no
// tap; a tap on another member opens the invitation, whose message is filled from its template;
// roles, a reason and spheres chosen, send shows the invitation message and the invitee's
// project-member row is Invited (read back from the service). The tests run in order on one app.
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
      { email: "cy@example.org", password: "secret", firstName: "Cy", lastName: "Moss" },
    ],
    projects: [{ owner: "ana@example.org", name: "Harbour", members: ["bo@example.org"], roles: ["Lead"],
                 deliverables: [{ name: "Plan", tasks: ["Plan 1"] }] }],
  });
});
after(async () => { if (app) await app.stop(); });

const search = name => `LWMemberSearch/Canvas/${name}`;
const invite = name => `LWMemberSearchProfile/Canvas/${name}`;
const pathOf = selector => app.page.evaluate(s => document.querySelector(s)?.dataset.path ?? null, selector);
// The path of the first result tile (its object under the content area).
const firstTile = async () => {
  const path = await until(() => pathOf(`[data-path^="${search("contentArea/")}"]`), p => p !== null);
  return path.split("/").slice(0, 4).join("/");
};
const searchFor = async text => {
  await app.typeInto(search("searchBox"), text);
  await app.clickPath(search("searchButton"));
};

test("the owner reaches the member search from the project; a member's tile is dimmed and takes no tap", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.untilText("Projects");
  await app.clickText("Projects");
  await app.untilPath("LWHome/Canvas/myProjectsButton");
  await app.clickPath("LWHome/Canvas/myProjectsButton");
  await app.untilText("Harbour");
  await app.clickText("Harbour");
  await app.untilPath("LWProject/Canvas/Table/Members/AddButton");
  await app.clickPath("LWProject/Canvas/Table/Members/AddButton");
  await app.untilPath(search("searchBox"));
  await app.untilText("Harbour");

  await searchFor("bo@example.org");
  const tile = await firstTile();
  await app.page.waitForFunction(p => document.querySelector(`[data-path="${p}"]`)?.dataset.interactable === "false",
                                 tile, { timeout: 20000 });
  // A member's tile counts as found: no invitation is offered.
  await app.untilPath(search("inviteBox"), false);
});

test("an invitation sent in the page shows its filled message and leaves the invitee Invited", async () => {
  await searchFor("cy@example.org");
  const tile = await firstTile();
  await app.clickPath(tile);
  await app.untilPath(invite("messageField"));
  await app.untilText("Invite Cy");

  // The roles: edit, a new row, the suggestion, save.
  await app.clickPath(invite("Roles/Bar/Edit"));
  await app.clickPath(invite("Roles/Bar/Add"));
  // The new row is the last role-name field drawn (the template itself is hidden).
  const field = await until(() => app.page.evaluate(p => {
    const fields = [...document.querySelectorAll(`[data-path^="${p}"][data-path$="/RoleName"]`)];
    return fields.length ? fields[fields.length - 1].dataset.path : null;
  }, invite("Roles/")), p => p !== null);
  await app.typeInto(field, "Le");
  await app.untilText("Lead");
  await app.clickText("Lead");
  await app.clickPath(invite("Roles/Bar/Save"));
  // A reason and the spheres complete the connection form.
  await app.clickPath(invite("options/Reason"));
  await app.page.locator(".option", { hasText: "Business" }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
  await app.clickPath(invite("options/Spheres/SphereDropdown"));
  await app.page.locator(".option", { hasText: "Arts" }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
  await app.clickPath(invite("options/Spheres/SubSpheres"));
  await app.untilText("Painting");
  await app.clickText("Painting");
  await app.clickPath("LWMemberSearchProfile/Canvas/Header/Title");

  // The message is its template with every tag filled.
  const message = await until(() => app.page.evaluate(p => [...document.querySelectorAll(`[data-path^="${p}"]`)]
    .map(e => e.value || e.textContent).join("\n"), invite("messageField")), text => text.includes("Hello Cy") && text.includes("Lead"));
  assert.ok(!/\{[A-Za-z ]+(:[^}]*)?\}/.test(message), `no tag left in: ${message}`);

  await app.untilPath(invite("sendButton"));
  await app.clickPath(invite("sendButton"));
  await app.untilText("Your invitation was sent.");

  const [cy] = await app.search("mrm", "mrm.email = 'cy@example.org'", ["mrm.memberRoleID"]);
  const rows = await until(() => app.search("pm6", `pm6.memberRoleID = ${cy.memberRoleID}`, ["pm6.status", "pm6.roleIDList"]),
                           list => list.length === 1);
  assert.equal(rows[0].status, 50, "the invitee's project-member row is Invited");
  await app.clickPath("MessagePopup/Close");
  await app.untilPath(search("searchBox"));
});
