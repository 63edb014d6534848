// Requesting connections on the app stack in Chromium: a search for an address nobody has offers
// an invitation; yes, the names, next, the spheres and send invite the address (the invitation
// in the e-mail log, a Pending account for it). A found member's profile shows its contact rows
// as text and its spheres after the loading indicator; its Connect opens the request step, whose
// send reaches the requestee's rows. The invitee then signs in with the mailed code, completes
// its profile form and accepts, and sees the waiting request. The tests run in order on one app.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting", "Sculpture"] }],
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee" },
      { email: "bo@example.org", password: "secret", firstName: "Bo", lastName: "Berg",
        spheres: ["Arts", "Painting"] },
    ],
  });
});
after(async () => { if (app) await app.stop(); });

const someone = name => `LCSomeone/Canvas/${name}`;
const step = name => `LCSomeoneProfile/Canvas/${name}`;
const shown = name => `MemberProfile/Canvas/${name}`;
// Chooses the main sphere and one sub-sphere in a spheres picker, then taps away to close the list.
const chooseSpheres = async (picker, main, sub) => {
  await app.clickPath(`${picker}/SphereDropdown`);
  await app.page.locator(".option", { hasText: main }).first().click();
  await app.page.waitForFunction(() => document.querySelectorAll(".option").length === 0, null, { timeout: 20000 });
  await app.clickPath(`${picker}/SubSpheres`);
  await app.untilText(sub);
  await app.clickText(sub);
  // A tap on the title closes the list.
  await app.clickPath(`${picker.split("/")[0]}/Canvas/Header/Title`);
};
const untilInteractable = path => app.page.waitForFunction(
  p => document.querySelector(`[data-path="${p}"][data-interactable="true"]`), path, { timeout: 20000 });
const openRequestSearch = async screen => {
  await app.clickPath(`${screen}/Canvas/Header/Profile`);
  await app.untilText("Connections");
  await app.clickText("Connections");
  await app.untilPath("LCHome/Canvas/someoneButton");
  await app.clickPath("LCHome/Canvas/someoneButton");
  await app.untilPath(someone("searchBox"));
};

test("a search for a new address offers the invitation; the names and send invite it", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  await openRequestSearch("MyProfile");

  await app.typeInto(someone("searchBox"), "Zoe@Example.org");
  await app.clickPath(someone("searchButton"));
  await app.untilText("zoe@example.org is not a Kelvora member. Would you like to send an invitation to join and connect?");
  await app.clickPath(someone("inviteBox/yesButton"));
  await app.untilText("Inviting: zoe@example.org");
  await app.typeInto(someone("inviteeInfoBox/inviteeFirstField"), "Zoe");
  await app.typeInto(someone("inviteeInfoBox/inviteeLastField"), "Quinn");
  await app.clickPath(someone("inviteeInfoBox/inviteeInfoBoxNextButton"));
  await app.untilPath(someone("inviteBox"), false);
  await app.untilPath(someone("inviteeInfoBox"), false);
  await app.untilText("Zoe Quinn");

  await chooseSpheres(someone("options"), "Arts", "Painting");
  await untilInteractable(someone("connectButton"));
  await app.clickPath(someone("connectButton"));
  await app.untilText("Your connection request was sent.");

  const mails = await until(() => app.emails(), list => list.some(m => JSON.stringify(m).includes("zoe@example.org")));
  assert.ok(mails.length >= 1);
  const [zoe] = await until(() => app.search("mrm", "mrm.email = 'zoe@example.org'", ["mrm.memberRoleID", "mrm.firstName"]),
                            rows => rows.length === 1);
  assert.equal(zoe.firstName, "Zoe");
  const [account] = await app.search("md", `md.member = ${Math.floor(zoe.memberRoleID / 100)}`, ["md.status"]);
  assert.equal(account.status, 2, "a Pending account");
  const requests = await app.search("rcm", `rcm.requesteeMRID = ${zoe.memberRoleID}`, ["rcm.rowID"]);
  assert.equal(requests.length, 1);
  await app.clickPath("MessagePopup/Close");
  // The search is loaded again, empty.
  await app.untilPath("MessagePopup/Close", false);
  await app.page.waitForFunction(() => ![...document.querySelectorAll(".el")].some(e => e.textContent === "Zoe@Example.org"),
                                 null, { timeout: 20000 });
});

const under = (prefix, suffix) => `[data-path^="${prefix}"][data-path$="${suffix}"]`;
// The texts drawn for the object at the path and below it.
const textsAt = path => app.page.evaluate(
  p => [...document.querySelectorAll("[data-path]")].filter(e => e.dataset.path === p || e.dataset.path.startsWith(p + "/"))
    .map(e => e.textContent.trim()).filter(t => t.length > 0), path);
const pathOf = selector => app.page.evaluate(s => document.querySelector(s)?.dataset.path ?? null, selector);

test("a found member's profile shows its contact rows as text and its spheres after the loading indicator", async () => {
  await app.untilPath(someone("searchBox"));
  await app.typeInto(someone("searchBox"), "bo@example.org");
  await app.clickPath(someone("searchButton"));
  const tile = await until(() => pathOf(`[data-path^="${someone("contentArea/")}"]`), path => path !== null);
  await app.clickPath(tile.split("/").slice(0, 4).join("/"));
  await app.untilPath(shown("connectButton"));

  // Contact: the filled names as text that takes no typing; the empty nickname has no row.
  const contactBar = await pathOf(under("MemberProfile/", "/ContactBar"));
  await app.clickPath(contactBar);
  const firstText = await until(() => pathOf(under("MemberProfile/", "/FirstNameRow/FirstName/TextArea/Text")),
                                path => path !== null);
  const first = firstText.replace(/\/TextArea\/Text$/, "");
  await until(() => textsAt(first), texts => texts.includes("Bo"));
  assert.equal(await pathOf(under("MemberProfile/", "/NicknameRow")), null, "no row for the empty nickname");
  await app.clickPath(firstText);
  await app.page.keyboard.type("X");
  await app.page.keyboard.press("Enter");
  assert.ok(!(await app.page.evaluate(p => document.activeElement?.dataset?.path?.startsWith(p) ?? false, first)),
            "the name takes no focus");
  assert.deepEqual((await textsAt(first)).filter(t => t.includes("X")), []);

  // Spheres: the loading indicator while the section loads, then its bars.
  await app.page.evaluate(() => {
    window.sawLoading = false;
    const look = () => { if (document.querySelector('[data-path^="LoadingPopup"]')) window.sawLoading = true; };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, attributes: true });
  });
  const spheresBar = await pathOf(under("MemberProfile/", "/SpheresBar"));
  await app.clickPath(spheresBar);
  await until(() => textsAt("MemberProfile/Canvas/profileInfo"), texts => texts.some(t => t.includes("Arts")));
  assert.ok(await app.page.evaluate(() => window.sawLoading), "the loading indicator was shown");
});

test("Connect on the profile opens the request step, whose send reaches the requestee's rows", async () => {
  // Back to the profile from elsewhere, so its Connect opens the request step.
  await app.clickPath(shown("Header/Profile"));
  await app.untilText("My Profile");
  await app.clickText("My Profile");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  await app.clickPath("MyProfile/Canvas/Header/Back");
  await app.untilPath(shown("connectButton"));
  await app.clickPath(shown("connectButton"));
  await app.untilPath(step("options/SphereDropdown"));
  await app.untilText("Connect with Bo");
  assert.ok(await app.isShown(step("fieldsIncomplete")));

  await chooseSpheres(step("options"), "Arts", "Sculpture");
  await app.untilPath(step("connectButton"));
  await app.clickPath(step("connectButton"));
  await app.untilText("Your connection request was sent.");

  const [bo] = await app.search("mrm", "mrm.email = 'bo@example.org'", ["mrm.memberRoleID"]);
  const [ana] = await app.search("mrm", "mrm.email = 'ana@example.org'", ["mrm.memberRoleID"]);
  const [request] = await until(
    () => app.search("rcm", `rcm.requesteeMRID = ${bo.memberRoleID} AND rcm.requesterMRID = ${ana.memberRoleID}`, ["rcm.rowID"]),
    rows => rows.length === 1);
  await until(() => app.search("mrci", `mrci.parentID = ${bo.memberRoleID} AND mrci.requestID = ${request.rowID}`, ["mrci.rowID"]),
              rows => rows.length === 1);
  // The last home screen (the own profile, seen last), with Back leading to the request search.
  await app.clickPath("MessagePopup/Close");
  await app.untilPath("MyProfile/Canvas/roleDropdown");
  await app.clickPath("MyProfile/Canvas/Header/Back");
  await app.untilPath(someone("searchBox"));
});

test("the invitee signs in with the mailed code, completes its profile form and sees the waiting request", async () => {
  const mails = await app.emails();
  const invitation = [...mails].reverse().find(m => JSON.stringify(m).includes("zoe@example.org"));
  const code = invitation?.data?.TempPass;
  assert.ok(code, "the invitation carries a code");
  await app.clickPath(someone("Header/Profile"));
  await app.clickPath("MenuPopup/SignOut");
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "zoe@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", code);
  await app.clickPath("SignIn/Canvas/signInButton");

  const form = name => `SetProfileInfo/Canvas/${name}`;
  await app.untilPath(form("passwordField"));
  await app.typeInto(form("passwordField"), "zoe-new-pass");
  await app.typeInto(form("passwordConfirmField"), "zoe-new-pass");
  await app.untilPath(form("confirmButton"));
  await app.clickPath(form("confirmButton"));
  await app.clickPath("WelcomeNewMember/Canvas/acceptButton");
  // Ana's request waits: the pending connections open.
  await app.page.waitForFunction(() => [...document.querySelectorAll(
    '[data-path="LCViewPendConn/Canvas/Body/contentTransform/RequestCard/InfoText"]')]
    .some(e => /Ana Lee would like to connect\./.test(e.textContent)), null, { timeout: 20000 });
  const [zoe] = await app.search("mrm", "mrm.email = 'zoe@example.org'", ["mrm.memberRoleID"]);
  await until(() => app.search("md", `md.member = ${Math.floor(zoe.memberRoleID / 100)}`, ["md.status"]),
              rows => rows.length === 1 && rows[0].status === 1);
});
