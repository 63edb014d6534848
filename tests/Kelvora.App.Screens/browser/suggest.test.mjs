// Suggesting a connection and proposing a meeting on the app stack in Chromium: a fresh
// suggestion screen shows its status line with a send button that takes no tap; a found
// member's tile opens the profile step, whose button puts the member into the first slot. From
// a connected member's profile a meeting, its date and time picked in the page's pickers, is
// sent and its e-mail is in the log. The tests run in order on one app.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting", "Sculpture"] }],
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee" },
      { email: "bo@example.org", password: "secret", firstName: "Bo", lastName: "Berg" },
      { email: "cy@example.org", password: "secret", firstName: "Cy", lastName: "Fox" },
    ],
    requests: [{ from: "bo@example.org", to: "ana@example.org", spheres: ["Arts", "Painting"], accepted: true }],
  });
});
after(async () => { if (app) await app.stop(); });

const two = name => `LCTwo/Canvas/${name}`;
const wait = { timeout: 20000 };
const pathOf = selector => app.page.evaluate(s => document.querySelector(s)?.dataset.path ?? null, selector);
// The texts drawn for the object at the path and below it.
const textsAt = path => app.page.evaluate(
  p => [...document.querySelectorAll("[data-path]")].filter(e => e.dataset.path === p || e.dataset.path.startsWith(p + "/"))
    .map(e => e.textContent.trim()).filter(t => t.length > 0), path);
const openHome = async () => {
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LC");
  await app.untilPath("LCHome/Canvas/twoPeopleButton");
};
// Answers the page's date or time picker.
const answerPicker = async (kind, value) => {
  const overlay = app.page.locator(`.ask[data-ask="${kind}"]`);
  await overlay.waitFor(wait);
  await overlay.locator("input").fill(value);
  await overlay.locator("button", { hasText: "OK" }).click();
  await overlay.waitFor({ state: "detached", timeout: 20000 });
};

test("a fresh suggestion shows its status line; a tile's profile step puts the member into slot 1", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
  await openHome();
  await app.clickPath("LCHome/Canvas/twoPeopleButton");
  await app.untilText("Select two people to connect");
  await app.page.waitForFunction(p => document.querySelector(`[data-path="${p}"]`)?.dataset.interactable === "false",
                                 two("connectButton"), wait);

  await app.typeInto(two("searchBox"), "cy@example.org");
  await app.clickPath(two("searchButton"));
  const tile = await until(() => pathOf(`[data-path^="${two("topResultsWindow/contentArea/")}"]`), path => path !== null);
  await app.clickPath(tile.split("/").slice(0, 5).join("/"));
  await app.untilPath("LCTwoProfile/Canvas/connectButton");
  await app.untilText("Suggest Cy");
  await app.clickPath("LCTwoProfile/Canvas/connectButton");
  await until(() => textsAt(two("slot1")), texts => texts.some(t => t.includes("Cy")));
  await app.untilText("Select two people to connect");
});

test("from a connected member's profile, a meeting picked in the page is sent and mailed", async () => {
  await app.clickPath(two("Header/Back"));
  await app.untilPath("LCHome/Canvas/someoneButton");
  await app.clickPath("LCHome/Canvas/someoneButton");
  await app.typeInto("LCSomeone/Canvas/searchBox", "bo@example.org");
  await app.clickPath("LCSomeone/Canvas/searchButton");
  const tile = await until(() => pathOf('[data-path^="LCSomeone/Canvas/contentArea/"]'), path => path !== null);
  await app.clickPath(tile.split("/").slice(0, 4).join("/"));
  await app.untilPath("MemberProfile/Canvas/connectedButtons/meetButton");
  await app.clickPath("MemberProfile/Canvas/connectedButtons/meetButton");
  await app.untilText("Meet Bo");
  await until(() => textsAt("LMOne/Canvas/timeZoneText"), texts => texts.some(t => t.startsWith("Time zone: ")));

  await app.clickPath("LMOne/Canvas/dateTimeField/Pick");
  await answerPicker("date", "2027-01-15");
  await answerPicker("time", "14:30");
  await app.typeInto("LMOne/Canvas/locationField", "Cafe Lumen");
  await app.untilPath("LMOne/Canvas/sendButton");
  await app.clickPath("LMOne/Canvas/sendButton");
  await app.untilText("Your meeting proposal was sent.");

  const mails = await until(() => app.emails(), list => list.some(m => JSON.stringify(m).includes("Cafe Lumen")));
  const meeting = mails.find(m => JSON.stringify(m).includes("Cafe Lumen"));
  assert.deepEqual(meeting.toAddresses, ["bo@example.org"]);
  assert.equal(meeting.data.Date, "Friday, January 15, 2027");
  assert.match(meeting.data.Time, /^2:30 PM /);
  await app.clickPath("MessagePopup/Close");
  await app.untilPath("MemberProfile/Canvas/connectedButtons/meetButton");
});
