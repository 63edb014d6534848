// Meeting through the app: two newcomers sign up in their own pages and reach their profiles.
// The first looks the second up by the address the second used, picks the spheres and sends a
// request; the second's connection home counts one incoming request and its pending list shows
// one card, which the second accepts. Each then opens the other's profile and sees the
// connected buttons and no connect button. Stored: two Active connection rows and the request
// Accepted.
import assert from "node:assert/strict";
import { journey, openMenuEntry, signIn, until } from "./journey.mjs";

const form = name => `SignUp/Canvas/${name}`;
const someone = name => `LCSomeone/Canvas/${name}`;
const home = name => `LCHome/Canvas/${name}`;
const card = name => `LCViewPendConn/Canvas/Body/contentTransform/RequestCard/${name}`;
const wait = { timeout: 20000 };
const visible = (app, path) => app.page.evaluate(p => {
  const e = document.querySelector(`[data-path="${p}"]`);
  return !!e && e.getClientRects().length > 0;
}, path);

async function signUp(app, first, last, email) {
  await app.clickPath("Main/Canvas/signUpButton");
  await app.untilPath(form("firstNameField"));
  await app.typeInto(form("firstNameField"), first);
  await app.typeInto(form("lastNameField"), last);
  await app.typeInto(form("emailField"), email);
  await app.typeInto(form("passwordField"), "s3cret-pass");
  await app.typeInto(form("passwordConfirmField"), "s3cret-pass");
  await app.clickPath(form("confirmButton"));
  await app.untilText(`Hi ${first}!`);
  await app.clickPath("WelcomeNewMember/Canvas/acceptButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  await app.untilText(`${first}'s Profile`);
}
// From any screen with the header: the connection home, then the search for someone.
async function findSomeone(app, email) {
  await openMenuEntry(app, "LC");
  await app.untilPath(home("someoneButton"));
  await app.clickPath(home("someoneButton"));
  await app.typeInto(someone("searchBox"), email);
  await app.clickPath(someone("searchButton"));
  const tile = await app.page.waitForFunction(
    p => document.querySelector(`[data-path^="${p}"]`)?.dataset.path ?? null, someone("contentArea/"), wait);
  await app.clickPath((await tile.jsonValue()).split("/").slice(0, 4).join("/"));
}

journey("two newcomers meet through the app", {
  apps: 2,
  scenario: { spheres: [{ name: "Arts", children: ["Painting", "Sculpture"] }], members: [] },
  // The member profile draws its header's and manage button's formats, and the connection home
  // its counters' format, for a frame before they are filled.
  tolerated: [/^\{0\} Profile$/, /^Manage \{0\}$/, /^\{0\}$/],
}, async run => {
  const [kit, lou] = run.apps;
  await Promise.all([signUp(kit, "Kit", "Moran", "kit@example.org"), signUp(lou, "Lou", "Park", "lou@example.org")]);

  // Kit asks Lou, found by the address Lou signed up with.
  await findSomeone(kit, "lou@example.org");
  await kit.untilPath("MemberProfile/Canvas/connectButton");
  await kit.clickPath("MemberProfile/Canvas/connectButton");
  // Connect leads back to the search, Lou chosen, with the request's spheres to pick.
  await kit.untilPath(someone("options/SphereDropdown"));
  await kit.clickPath(someone("options/SphereDropdown"));
  await kit.page.locator(".option", { hasText: "Arts" }).first().click();
  await kit.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, wait);
  await kit.clickPath(someone("options/SubSpheres"));
  await kit.untilText("Painting");
  await kit.clickText("Painting");
  await kit.clickPath("LCSomeone/Canvas/Header/Title");
  // Lou's tile is picked for the request with its select box.
  const select = await kit.page.waitForFunction(p => [...document.querySelectorAll(`[data-path^="${p}"]`)]
    .map(e => e.dataset.path).find(path => path.endsWith("/Select")) ?? null, someone("contentArea/"), wait);
  await kit.clickPath(await select.jsonValue());
  await kit.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"][data-interactable="true"]`), someone("connectButton"), wait);
  await kit.clickPath(someone("connectButton"));
  await kit.untilText("Your connection request was sent.");
  await kit.clickPath("MessagePopup/Close");

  // Lou sees one request and accepts it. Lou's app, signed in before the request was made,
  // counts it once Lou signs in again.
  await openMenuEntry(lou, "SignOut");
  await signIn(lou, "lou@example.org", "s3cret-pass");
  await openMenuEntry(lou, "LC");
  await lou.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"]`)?.textContent === "1", home("requestedInNumberText"), wait);
  await lou.clickPath(home("requestedInButton"));
  await lou.untilText("Requests Received");
  await lou.page.waitForFunction(p => document.querySelectorAll(`[data-path="${p}"]`).length === 1, card("InfoText"), wait);
  assert.match(await lou.page.evaluate(p => document.querySelector(`[data-path="${p}"]`).textContent, card("InfoText")),
               /Kit Moran would like to connect\./);
  await lou.clickPath(card("Accept"));
  await lou.page.waitForFunction(p => document.querySelectorAll(`[data-path="${p}"]`).length === 0, card("InfoText"), wait);

  // Stored: the request Accepted and a connection row on each side, Active.
  const role = async email => (await run.sql(`SELECT memberroleid FROM mrm WHERE email = '${email}'`))[0][0];
  const [kitRole, louRole] = [await role("kit@example.org"), await role("lou@example.org")];
  const requests = await until(
    () => run.sql(`SELECT requesteestatus, status FROM rcm WHERE requestermrid = ${kitRole} AND requesteemrid = ${louRole}`),
    rows => rows.length === 1 && rows[0][0] === "-5");
  assert.equal(requests.length, 1, "one request");
  const connections = await until(
    () => run.sql(`SELECT parentid, tomemberroleid, status FROM mc2 WHERE (parentid, tomemberroleid) IN ` +
                  `((${kitRole}, ${louRole}), (${louRole}, ${kitRole})) ORDER BY parentid`),
    rows => rows.length === 2 && rows.every(r => r[2] === "1"));
  assert.deepEqual(connections.map(r => r[0]).sort(), [kitRole, louRole].sort());

  // Each opens the other's profile: the connected buttons, no connect button. Kit's app, signed
  // in while Lou accepted, knows of it once Kit signs in again.
  await openMenuEntry(kit, "SignOut");
  await signIn(kit, "kit@example.org", "s3cret-pass");
  for (const [app, other, name] of [[kit, "lou@example.org", "Lou"], [lou, "kit@example.org", "Kit"]]) {
    await findSomeone(app, other);
    await app.untilText(`${name}'s Profile`);
    // Loaded: the loading indicator gone and the manage button's text filled.
    await app.page.waitForFunction(() => !document.querySelector('[data-path^="LoadingPopup"]'), null, wait);
    await app.untilText("Manage Connection");
    for (const button of ["manageButton", "emailButton", "meetButton"]) {
      await until(() => visible(app, `MemberProfile/Canvas/connectedButtons/${button}`), shown => shown);
    }
    assert.equal(await visible(app, "MemberProfile/Canvas/connectButton"), false, `${name}'s profile offers no connect`);
  }
});
