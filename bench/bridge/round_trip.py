#!/usr/bin/env python3
"""Round trip of a page command in the real program, beside a bare WebKitGTK script message.

Serves the benchmark page at the program's start address (127.0.0.1:PORT). The page calls a
command CALLS times in sequence, awaiting each answer, in batches of BATCH calls, after a warm-up
of WARM_UP calls; it reports the mean time per call over all calls and the median over the batches
of the batch's time per call (page timers are coarsened to a millisecond, so single calls cannot be
timed). The rows, each a run of its own in one page:

  set_badge (same count)     set_badge with {count: 1} every time, as a page that re-sends its
                             unread count does
  set_badge (count changes)  set_badge alternating {count: 1} and {count: 2}
  refused command            a command the capability table does not grant: the shell answers it
                             at once, before any code of the program runs

The baseline is the shared bare_bridge program (mean only). Every round runs each contestant once,
in an order that rotates from round to round, so that the load of a shared machine falls on all
alike; the ratio column is the median [min-max] of the per-round ratios of a row's mean to the
baseline's mean in the same round.

usage: round_trip.py --port PORT [--rounds R] [--calls N] bare='COMMAND' NAME='PROGRAM' [...]
The first contestant is the baseline: a command that prints
"bridge_roundtrip_mean_us <mean> n <calls>". Every other one is a build of the program whose start
address is http://127.0.0.1:PORT/; it runs with fresh data folders each time.
"""
import argparse
import http.server
import json
import os
import shlex
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading

WARM_UP = 200
BATCH = 100
ROWS = ['set_badge (same count)', 'set_badge (count changes)', 'refused command']

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>round trip</title></head>
<body><h1>Round trip</h1><script>
const bridge = window.__brelmBridge;
const CALLS = %(calls)d, BATCH = %(batch)d, WARM_UP = %(warm_up)d;
async function row(call) {
  for (let i = 0; i < WARM_UP; i++) try { await call(i); } catch {}
  const perCall = [];
  const start = performance.now();
  for (let done = 0; done < CALLS; done += BATCH) {
    const batchStart = performance.now();
    for (let i = done; i < done + BATCH; i++) try { await call(i); } catch {}
    perCall.push((performance.now() - batchStart) * 1000 / BATCH);
  }
  const mean = (performance.now() - start) * 1000 / CALLS;
  perCall.sort((a, b) => a - b);
  const middle = perCall.length >> 1;
  const median = perCall.length %% 2 ? perCall[middle] : (perCall[middle - 1] + perCall[middle]) / 2;
  return {mean, median};
}
(async () => {
  const rows = {};
  rows[%(row0)s] = await row(() => bridge.invoke('set_badge', {count: 1}));
  rows[%(row1)s] = await row((i) => bridge.invoke('set_badge', {count: 1 + (i & 1)}));
  rows[%(row2)s] = await row(() => bridge.invoke('not_a_command'));
  await fetch('/report', {method: 'POST', body: JSON.stringify(rows)});
  await bridge.invoke('quit_app');
})();
</script></body></html>"""

reports = []
reported = threading.Condition()


class Handler(http.server.BaseHTTPRequestHandler):
    page = b''

    def do_GET(self):
        self.answer(self.page, 'text/html; charset=utf-8')

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with reported:
            reports.append(json.loads(body))
            reported.notify_all()
        self.answer(b'ok', 'text/plain')

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def run_baseline(command, timeout):
    out = subprocess.run(shlex.split(command), capture_output=True, text=True, timeout=timeout)
    for line in out.stdout.splitlines():
        words = line.split()
        if words and words[0] == 'bridge_roundtrip_mean_us':
            return {'mean': float(words[1]), 'median': None}
    raise RuntimeError(f'{command}: no result\n{out.stderr[-2000:]}')


def run_program(program, timeout):
    home = tempfile.mkdtemp(prefix='brelm-round-trip-')
    environment = dict(os.environ, XDG_DATA_HOME=f'{home}/data', XDG_CONFIG_HOME=f'{home}/config',
                       XDG_CACHE_HOME=f'{home}/cache')
    log = open(f'{home}/stderr', 'w+')
    with reported:
        before = len(reports)
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=log,
                               start_new_session=True)
    try:
        with reported:
            if not reported.wait_for(lambda: len(reports) > before, timeout):
                log.seek(0)
                raise RuntimeError(f'{program}: no report\n{log.read()[-2000:]}')
            result = reports[-1]
        # The page quits the program once it has reported.
        process.wait(timeout)
        return result
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        log.close()
        shutil.rmtree(home, ignore_errors=True)


def spread(values, digits):
    return (f'{statistics.median(values):.{digits}f} '
            f'[{min(values):.{digits}f}-{max(values):.{digits}f}]')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--port', type=int, required=True)
    parser.add_argument('--rounds', type=int, default=10)
    parser.add_argument('--calls', type=int, default=5000)
    parser.add_argument('--timeout', type=float, default=300)
    parser.add_argument('contestants', nargs='+', help="NAME='COMMAND'; the first is the baseline")
    arguments = parser.parse_args()
    contestants = [entry.split('=', 1) for entry in arguments.contestants]
    if len(contestants) < 2 or arguments.calls % BATCH:
        sys.exit(f'need a baseline and a program, and calls in whole batches of {BATCH}')

    Handler.page = (PAGE % {'calls': arguments.calls, 'batch': BATCH, 'warm_up': WARM_UP,
                            'row0': json.dumps(ROWS[0]), 'row1': json.dumps(ROWS[1]),
                            'row2': json.dumps(ROWS[2])}).encode()
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer(('127.0.0.1', arguments.port), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()

    # results[name][round] = {row: {mean, median}}; the baseline has one row of its own.
    results = {name: [] for name, _ in contestants}
    for round_number in range(arguments.rounds + 1):  # round 0 warms caches and is dropped
        shift = round_number % len(contestants)
        for name, command in contestants[shift:] + contestants[:shift]:
            if name == contestants[0][0]:
                outcome = {'baseline': run_baseline(command, arguments.timeout)}
            else:
                outcome = run_program(command, arguments.timeout)
            results[name].append(outcome)
        print(f'round {round_number}/{arguments.rounds} done', file=sys.stderr, flush=True)
    server.shutdown()

    baseline_name = contestants[0][0]
    baseline = [outcome['baseline']['mean'] for outcome in results[baseline_name][1:]]
    print(f'{arguments.calls} sequential calls per row, {arguments.rounds} rounds; '
          'median [min-max] over the rounds, times in µs per call')
    print(f'{"row":44} {"mean":>22} {"median of batches":>22} {"mean / baseline (paired)":>26}')
    print(f'{baseline_name + " (baseline)":44} {spread(baseline, 1):>22} {"-":>22} {"1":>26}')
    for name, _ in contestants[1:]:
        for row in ROWS:
            means = [outcome[row]['mean'] for outcome in results[name][1:]]
            medians = [outcome[row]['median'] for outcome in results[name][1:]]
            ratios = [mean / base for mean, base in zip(means, baseline)]
            print(f'{name + ": " + row:44} {spread(means, 1):>22} {spread(medians, 1):>22} '
                  f'{spread(ratios, 2):>26}')


if __name__ == '__main__':
    main()
