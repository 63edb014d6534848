// The sphere manager on the app stack in Chromium, over a seeded sphere graph (Arts with Painting,
// and Business): an administrator opens it from the main menu, starts a new sphere, whose parents
// control is drawn invalid until a parent is ticked, and adds it; the new row and its parent's
// child list are read back from the service. A member who is not an administrator taps the same
// menu entry and nothing opens or changes. The tests run in order on one app.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, until } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({
    spheres: [{ name: "Arts", children: ["Painting"] }, { name: "Business" }],
    members: [
      { email: "ana@example.org", password: "secret", firstName: "Ana", membershipType: 99 },
      { email: "bo@example.org", password: "secret", firstName: "Bo" },
    ],
  });
});
after(async () => { if (app) await app.stop(); });

const sm = name => `SphereManager/Canvas/${name}`;
const wait = { timeout: 20000 };
const ids = list => (Array.isArray(list) ? list : String(list ?? "").match(/-?\d+/g) ?? []).map(Number);

// Whether the object's background is drawn in the invalid colour (red over blue), polled until
// it is `want`.
const untilInvalid = (path, want) => app.page.waitForFunction(([p, w]) => {
  const e = document.querySelector(`div[data-path="${p}"]`);
  if (!e) return false;
  const [r, , b] = getComputedStyle(e).backgroundColor.match(/[\d.]+/g).map(Number);
  return (r > b) === w;
}, [path, want], wait);

// The element drawing the text below the object's element (an option of its open list).
const tapBelow = async (path, text) => {
  const handle = await app.page.waitForFunction(([p, t]) => {
    const owner = document.querySelector(`[data-path="${p}"]`);
    if (!owner) return null;
    const bottom = owner.getBoundingClientRect().bottom - 1;
    const e = [...document.querySelectorAll(".el, .option")]
      .find(n => n.textContent.replace(/\s+/g, " ") === t && n.getBoundingClientRect().top >= bottom);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, [path, text], wait);
  const { x, y } = await handle.jsonValue();
  await app.page.mouse.click(x, y);
};

const signIn = async email => {
  await app.clickPath("Main/Canvas/signInButton");
  await app.typeInto("SignIn/Canvas/emailField", email);
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", "secret");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilPath("MyProfile/Canvas/Header/Profile");
};

test("an administrator opens the sphere manager from the menu and adds a sphere under Arts", async () => {
  await signIn("ana@example.org");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/AdminSpheres");
  await app.untilText("Sphere Manager");
  await app.untilText("Arts");

  await app.clickPath(sm("sphereDropdown"));
  await tapBelow(sm("sphereDropdown"), "New Sphere");
  await app.untilPath(sm("addSphereButton"));
  await untilInvalid(sm("form/parentsRow/parentsDropdown"), true);

  await app.typeInto(sm("form/nameField"), "Design");
  await app.clickPath(sm("form/parentsRow/parentsDropdown"));
  await tapBelow(sm("form/parentsRow/parentsDropdown"), "Arts");
  await untilInvalid(sm("form/parentsRow/parentsDropdown"), false);
  // A press elsewhere closes the open list.
  await app.clickPath(sm("form/nameField"));
  await app.clickPath(sm("addSphereButton"));

  const [arts] = await app.search("sm2", "sm2.name = 'Arts'", ["sm2.rowID"]);
  const [design] = await until(() => app.search("sm2", "sm2.name = 'Design'", ["sm2.rowID", "sm2.parentSphereList"]),
                               rows => rows.length === 1);
  assert.deepEqual(ids(design.parentSphereList), [arts.rowID]);
  await until(() => app.search("sm2", `sm2.rowID = ${arts.rowID}`, ["sm2.childSphereList"]),
              rows => ids(rows[0].childSphereList).includes(design.rowID));
  await app.untilText("Design");
});

test("for a member who is not an administrator the menu entry opens nothing and writes nothing", async () => {
  const before = await app.search("sm2", "sm2.rowID > 0", ["sm2.rowID", "sm2.name", "sm2.parentSphereList"]);
  await app.clickPath(sm("Header/Profile"));
  await app.clickPath("MenuPopup/SignOut");
  await signIn("bo@example.org");
  await app.clickPath("MyProfile/Canvas/Header/Profile");
  await app.clickPath("MenuPopup/AdminSpheres");
  // The close entry is tapped after it: once the menu is gone the engine has had both taps.
  await app.clickPath("MenuPopup/Close");
  await app.untilPath("MenuPopup/Close", false);
  assert.ok(!(await app.isShown(sm("sphereDropdown"))), "the sphere manager is not shown");
  assert.ok(await app.isShown("MyProfile/Canvas/Header/Profile"), "the profile stays");
  assert.deepEqual(await app.search("sm2", "sm2.rowID > 0", ["sm2.rowID", "sm2.name", "sm2.parentSphereList"]), before);
});
