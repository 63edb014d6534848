// A second persona: a member adds a second role from the profile's drop-down and lands on its
// profile, gives it a photo through the page's file chooser, switches back to the first role,
// signs out from the menu and signs in again; switching to the second role shows its photo, also
// after the page is reloaded.
import assert from "node:assert/strict";
import { solidPng } from "../Kelvora.App.Screens/browser/appStack.mjs";
import { chooseOption, journey, openMenuEntry, signIn, until } from "./journey.mjs";

const my = name => `MyProfile/Canvas/${name}`;
const wait = { timeout: 20000 };
const picture = app => app.page.evaluate(
  p => document.querySelector(`[data-path="${p}"]`)?.style.backgroundImage ?? "", my("profileImage"));

journey("a member makes a second role with its own photo and comes back to it", {
  scenario: { members: [{ email: "ana@example.org", password: "secret", firstName: "Ana", roleNames: ["Designer"] }] },
  // The own profile draws its header's format for a frame before it fills it.
  tolerated: [/^\{0\} Profile$/],
}, async run => {
  const [ana] = run.apps;
  await signIn(ana, "ana@example.org");
  await ana.untilPath(my("roleDropdown"));
  await ana.untilText("Designer");

  await chooseOption(ana, my("roleDropdown"), "New Role");
  await ana.untilPath("NewRole/Canvas/emailField");
  await ana.typeInto("NewRole/Canvas/emailField", "ana.coach@example.org");
  await ana.untilPath("NewRole/Canvas/confirmButton");
  await ana.clickPath("NewRole/Canvas/confirmButton");
  await ana.untilPath(my("roleDropdown"));
  const [[secondRole, roleName]] = await until(
    () => run.sql("SELECT memberroleid, rolename FROM mrm WHERE email = 'ana.coach@example.org'"), rows => rows.length === 1);
  await ana.untilText(roleName);

  // The photo through the page's own file input.
  await ana.page.waitForFunction(
    p => document.querySelector(`[data-path="${p}"][data-interactable="true"]`), my("profileImage"), wait);
  assert.equal(await picture(ana), "", "no photo yet");
  await ana.clickPath(my("profileImage"));
  const input = '.ask[data-ask="image"] input[type="file"]';
  await ana.page.waitForSelector(input, wait);
  const [chooser] = await Promise.all([ana.page.waitForEvent("filechooser"), ana.page.click(input)]);
  await chooser.setFiles({ name: "photo.png", mimeType: "image/png", buffer: solidPng(64, 48, [40, 120, 200]) });
  await ana.untilText("Crop");
  await ana.clickText("Crop");
  await until(() => picture(ana), shown => shown.includes("texture"));
  const [[photo]] = await until(() => run.sql(`SELECT memberphotoid FROM mrm WHERE memberroleid = ${secondRole}`),
                                rows => rows.length === 1 && rows[0][0] !== "");

  // Back to the first role, out and in again.
  await chooseOption(ana, my("roleDropdown"), "Designer");
  await ana.untilText("Designer");
  await until(() => picture(ana), shown => !shown.includes("texture"));
  await openMenuEntry(ana, "SignOut");
  await signIn(ana, "ana@example.org");
  await ana.untilPath(my("roleDropdown"));

  await chooseOption(ana, my("roleDropdown"), roleName);
  await ana.untilText(roleName);
  await until(() => picture(ana), shown => shown.includes("texture"));
  // The switch is stored on the account: its active role is the second one.
  await until(() => run.sql(`SELECT activerole FROM md WHERE member = ${Math.floor(Number(secondRole) / 100)}`),
              rows => rows.length === 1 && rows[0][0] === "1");
  const [[stillPhoto]] = await run.sql(`SELECT memberphotoid FROM mrm WHERE memberroleid = ${secondRole}`);
  assert.equal(stillPhoto, photo);

  // A reload opens the page again on the app as it is: the second role's profile and photo.
  await ana.page.reload();
  await ana.untilPath(my("roleDropdown"));
  await ana.untilText(roleName);
  await until(() => picture(ana), shown => shown.includes("texture"));
});
