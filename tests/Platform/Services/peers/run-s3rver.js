// Starts the storage test peer on 127.0.0.1 at a free port, with a fresh data folder and one
// bucket, prints "listening <port>" and stops when its standard input closes (the test ended).
//   node run-s3rver.js <data folder> <bucket>
'use strict';
const S3rver = require('s3rver');

const [directory, bucket] = process.argv.slice(2);
const server = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory,
  configureBuckets: [{ name: bucket }],
});
server.run().then(
  ({ port }) => process.stdout.write(`listening ${port}\n`),
  (error) => {
    process.stderr.write(`${error}\n`);
    process.exit(1);
  },
);
process.stdin.on('end', () => server.close().finally(() => process.exit(0)));
process.stdin.resume();
