// The first screens on the app stack in Chromium: Main, sign-in (the password field shows only
// after a valid address, a wrong password alerts), and recovery with the code from the e-mail
// log, then the reset to a new password.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./appStack.mjs";

let app;
before(async () => {
  app = await startApp({ members: [{ email: "ana@example.org", password: "secret", firstName: "Ana" }] });
});
after(async () => { if (app) await app.stop(); });

test("Main leads to sign-in, where the password field shows only after a valid address", async () => {
  await app.untilPath("Main/Canvas/signInButton");
  await app.untilPath("Main/Canvas/exitButton", false);
  await app.clickPath("Main/Canvas/signInButton");
  await app.untilPath("SignIn/Canvas/emailField");
  assert.equal(await app.isShown("SignIn/Canvas/passwordField"), false);
  await app.typeInto("SignIn/Canvas/emailField", "ana@example.org");
  await app.untilPath("SignIn/Canvas/passwordField");
});

test("a wrong password alerts and signs nobody in", async () => {
  await app.typeInto("SignIn/Canvas/passwordField", "wrong-one");
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilText("The password is not correct.");
  await app.untilPath("SignIn/Canvas/signInButton", false);
});

test("recovery mails a code that signs in to the reset, which takes a new password", async () => {
  await app.clickPath("SignIn/Canvas/forgotPasswordButton");
  await app.untilPath("RecoverPassword/Canvas/emailConfirmField");
  await app.typeInto("RecoverPassword/Canvas/emailConfirmField", "ana@example.org");
  await app.clickPath("RecoverPassword/Canvas/sendEmailButton");
  await app.untilText("An email with a temporary password was sent to ana@example.org.");
  const mails = await app.emails();
  const code = mails.at(-1).data.TempPass;
  assert.match(code, /^[2-9A-HJ-NP-Z]{5}\.[2-9A-HJ-NP-Z]{5}$/);
  await app.clickPath("MessagePopup/Close");
  await app.untilPath("SignIn/Canvas/passwordField");
  await app.typeInto("SignIn/Canvas/passwordField", code);
  await app.clickPath("SignIn/Canvas/signInButton");
  await app.untilText("You recently reset your password. Please choose a new one.");
  await app.typeInto("ResetPassword/Canvas/passwordField", "brand-new");
  await app.typeInto("ResetPassword/Canvas/passwordConfirmField", "brand-new");
  await app.clickPath("ResetPassword/Canvas/confirmButton");
  await app.untilPath("ResetPassword/Canvas/confirmButton", false);
});
