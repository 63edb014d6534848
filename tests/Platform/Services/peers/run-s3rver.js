// Starts the storage test peer on 127.0.0.1 at a free port, keeping its objects in the data
// folder (made when missing, kept as it is when it holds a store already) with one bucket,
// prints "listening <port>" and stops when its standard input closes (the test or run ended).
//   node run-s3rver.js <data folder> <bucket> [<identity pool id>]
// With an identity pool id it also answers the identity service's GetId and
// GetCredentialsForIdentity for that pool, on a free port of its own, and prints
// "listening <port> identity <port>" instead. The credentials it hands out name the storage
// peer's account (the peer checks only that name); their secret key and session token are
// random per start and never printed.
'use strict';
const crypto = require('crypto');
const http = require('http');
const S3rver = require('s3rver');

const [directory, bucket, pool] = process.argv.slice(2);
if (!directory || !bucket) {
  process.stderr.write('usage: node run-s3rver.js <data folder> <bucket> [<identity pool id>]\n');
  process.exit(2);
}

const storage = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory,
  configureBuckets: [{ name: bucket }],
});

// The identity service of one pool: identities "<region>:<uuid>" handed out here, each with
// credentials of the storage peer's account that last an hour.
function identityService(poolId) {
  const region = poolId.split(':')[0];
  const identities = new Set();
  const secretKey = crypto.randomBytes(20).toString('hex');
  const sessionToken = crypto.randomBytes(32).toString('hex');
  const answer = (response, status, body) => {
    response.writeHead(status, { 'Content-Type': 'application/x-amz-json-1.1' });
    response.end(JSON.stringify(body));
  };
  const refuse = (response, type, message) => answer(response, 400, { __type: type, message });
  return http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const target = request.headers['x-amz-target'] || '';
      let body;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        body = null;
      }
      if (request.method !== 'POST' || body === null || typeof body !== 'object') {
        refuse(response, 'InvalidParameterException', 'The request is no JSON object.');
      } else if (target === 'AWSCognitoIdentityService.GetId') {
        if (body.IdentityPoolId !== poolId) {
          refuse(response, 'ResourceNotFoundException', 'No such identity pool.');
          return;
        }
        const id = `${region}:${crypto.randomUUID()}`;
        identities.add(id);
        answer(response, 200, { IdentityId: id });
      } else if (target === 'AWSCognitoIdentityService.GetCredentialsForIdentity') {
        if (!identities.has(body.IdentityId)) {
          refuse(response, 'ResourceNotFoundException', 'No such identity.');
          return;
        }
        answer(response, 200, {
          IdentityId: body.IdentityId,
          Credentials: {
            AccessKeyId: 'S3RVER',
            SecretKey: secretKey,
            SessionToken: sessionToken,
            Expiration: Math.floor(Date.now() / 1000) + 3600,
          },
        });
      } else {
        refuse(response, 'UnknownOperationException', 'Unknown operation.');
      }
    });
  });
}

async function start() {
  const { port } = await storage.run();
  if (!pool) return `listening ${port}`;
  const identity = identityService(pool);
  await new Promise((resolve, reject) => identity.once('error', reject).listen(0, '127.0.0.1', resolve));
  return `listening ${port} identity ${identity.address().port}`;
}

start().then(
  (line) => process.stdout.write(`${line}\n`),
  (error) => {
    process.stderr.write(`${error}\n`);
    process.exit(1);
  },
);
process.stdin.on('end', () => storage.close().finally(() => process.exit(0)));
process.stdin.resume();
