// What every test of the page keeps: a tally of checks, waits that poll with a deadline,
// and the one line each test ends with.

const tally = { passed: 0, failed: 0 };

export function check(ok, what) {
  if (ok) {
    tally.passed++;
  } else {
    tally.failed++;
    console.log(`FAIL: ${what}`);
  }
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Until test says yes, polled every 20 ms; false when ms pass first.
export async function until(test, ms = 10000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(20)) {
    if (await test()) return true;
  }
  return false;
}

// Says how the test went and ends it, with 1 when a check failed.
export function finish(name) {
  console.log(`${name}: ${tally.passed} passed, ${tally.failed} failed`);
  process.exit(tally.failed === 0 ? 0 : 1);
}
