// The connection screens on the app stack in Chromium, on a seeded sphere graph, members with
// sphere rows and two requests to Ana: the connection home's counters, the received requests
// as cards (accepting one connects both members, read back from the service; declining the
// other with "Yes" in the page's dialog removes it), one bar per primary sphere on the
// expand-spheres screen, and finding organisations by a word of their names: a connected one
// dimmed and not tappable, another one's profile offering Join, which comes back with it picked.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting", "Sculpture"] }, { name: "Business", children: ["Finance"] }],
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana", lastName: "Lee", spheres: ["Arts", "Painting"] },
      { email: "bo@example.org", password: "secret", firstName: "Bo", lastName: "Ray", spheres: ["Arts", "Painting"] },
      { email: "cy@example.org", password: "secret", firstName: "Cy", lastName: "Fox", spheres: ["Business"] },
      { email: "acme@example.org", password: "secret", firstName: "Acme", lastName: "Works", membershipType: 21 },
      { email: "joined@example.org", password: "secret", firstName: "Acme", lastName: "Joined", membershipType: 21 },
    ],
    requests: [
      { from: "bo@example.org", to: "ana@example.org", why: "We met at the gallery", spheres: ["Arts", "Painting"] },
      { from: "cy@example.org", to: "ana@example.org", why: "Same street", spheres: ["Business"] },
      { from: "ana@example.org", to: "joined@example.org", why: "Members", spheres: ["Business"], accepted: true },
    ],
  });
});
after(async () => { if (app) await app.stop(); });

const home = name => `LCHome/Canvas/${name}`;
const card = name => `LCViewPendConn/Canvas/Body/contentTransform/RequestCard/${name}`;
const wait = { timeout: 20000 };
const textAt = path => app.page.evaluate(p => document.querySelector(`[data-path="${p}"]`)?.textContent ?? null, path);
// Until the object's element shows the text.
const untilTextAt = (path, text) => app.page.waitForFunction(
  ([p, t]) => document.querySelector(`[data-path="${p}"]`)?.textContent === t, [path, text], wait);
// Until exactly `count` elements carry the path.
const untilCount = (path, count) => app.page.waitForFunction(
  ([p, n]) => document.querySelectorAll(`[data-path="${p}"]`).length === n, [path, count], wait);
const roleOf = async email => (await app.search("mrm", `mrm.email = '${email}'`, ["mrm.memberRoleID"]))[0].memberRoleID;

test("the connection home shows the seeded counters", async () => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/LC");
  await app.untilPath(home("requestedInButton"));
  await untilTextAt(home("requestedInNumberText"), "2");
  await untilTextAt(home("joinRequestNumberText"), "2");
  // Her own two, and Business from her connection to an organisation in it.
  await untilTextAt(home("sphereNumberText"), "3");
});

test("the received requests show as cards; accepting one connects both members", async () => {
  await app.clickPath(home("requestedInButton"));
  await app.untilText("Requests Received");
  await untilCount(card("InfoText"), 2);
  for (const button of ["Accept", "Decline", "Profile"]) assert.ok(await app.isShown(card(button)), button);
  // The index rows' order: Bo's request first.
  assert.match(await textAt(card("InfoText")), /Bo Ray would like to connect\./);

  await app.clickPath(card("Accept"));
  await untilCount(card("InfoText"), 1);
  const [ana, bo] = [await roleOf("ana@example.org"), await roleOf("bo@example.org")];
  const stop = Date.now() + 20000;
  for (;;) {
    const rows = await app.search("mc2", `(mc2.parentID = ${ana} AND mc2.toMemberRoleID = ${bo}) OR ` +
                                     `(mc2.parentID = ${bo} AND mc2.toMemberRoleID = ${ana})`, ["mc2.status"]);
    if (rows.length === 2 && rows.every(r => r.status === 1)) break;
    assert.ok(Date.now() < stop, `connection rows ${JSON.stringify(rows)}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
});

test("declining the other request with Yes in the page removes its card", async () => {
  assert.match(await textAt(card("InfoText")), /Cy Fox would like to connect\./);
  await app.clickPath(card("Decline"));
  await app.page.waitForFunction(() => document.querySelector('.ask[data-ask="dialog"]'), null, wait);
  await app.page.click('.ask button:text-is("Yes")');
  await app.untilText("Cancel successful");
  await untilCount(card("InfoText"), 0);
});

test("expand spheres shows one bar per primary sphere", async () => {
  await app.clickPath("LCViewPendConn/Canvas/Header/Back");
  await app.untilPath(home("expandSpheresButton"));
  await app.clickPath(home("expandSpheresButton"));
  await untilCount("LCExpandSpheres/Canvas/Body/contentTransform/MainSphereBar", 2);
  await app.untilText("Arts");
  await app.untilText("Business");
});

// Each tile the organisation search shows: its name, drawn opacity, whether it takes taps and
// whether its selection is ticked.
const tiles = () => app.page.evaluate(() => {
  const prefix = "LCFindOrgs/Canvas/contentArea/MemberIcon";
  const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
                                   inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
  const all = [...document.querySelectorAll(`[data-path^="${prefix}"]`)];
  return all.filter(e => e.dataset.path === prefix).map(tile => {
    const box = tile.getBoundingClientRect();
    const part = name => all.find(e => e.dataset.path === `${prefix}/${name}` && inside(e.getBoundingClientRect(), box));
    const check = part("Select/Check");
    const name = part("Name");
    const at = name?.getBoundingClientRect();
    // The name text reads "<full name>\r\n<role>": the first line.
    return { name: name?.textContent.split(/\r?\n/)[0].trim(), x: at && at.x + at.width / 2, y: at && at.y + at.height / 2,
             opacity: Number(tile.style.opacity),
             interactable: tile.dataset.interactable, ticked: !!check && Number(check.style.opacity) > 0 };
  }).sort((a, b) => a.name.localeCompare(b.name));
});

test("finding organisations: a word finds them, a connected one is dimmed and takes no taps", async () => {
  await app.clickPath("LCExpandSpheres/Canvas/Header/Back");
  await app.untilPath(home("findOrgsButton"));
  await app.clickPath(home("findOrgsButton"));
  await app.typeInto("LCFindOrgs/Canvas/searchBox", "Acme");
  await app.clickPath("LCFindOrgs/Canvas/searchButton");
  const found = await until(tiles, shown => shown.length === 2);
  assert.deepEqual(found.map(t => t.name), ["Acme Joined", "Acme Works"]);
  assert.equal(found[0].opacity, 0.5);
  assert.equal(found[0].interactable, "false");
  assert.equal(found[1].opacity, 1);
  assert.notEqual(found[1].interactable, "false");
  assert.ok(found.every(t => !t.ticked), "none picked yet");
});

test("a found organisation's profile offers Join, which returns with it picked", async () => {
  const works = (await tiles()).find(t => t.name === "Acme Works");
  assert.match(await app.pressAt(works.x, works.y), /^LCFindOrgs\/Canvas\/contentArea\/MemberIcon/);
  await app.untilPath("MemberProfile/Canvas/connectButton");
  await app.untilText("Join");
  await app.clickPath("MemberProfile/Canvas/connectButton");
  const picked = await until(tiles, shown => shown.length === 1 && shown[0].ticked);
  assert.equal(picked[0].name, "Acme Works");
});
