#!/usr/bin/env python3
"""Round trip of a page command in the real program, beside a bare WebKitGTK script message.

Serves the benchmark page at the program's start address (127.0.0.1:PORT). The page calls a
command CALLS times in sequence, awaiting each answer, in batches of BATCH calls, after a warm-up
of WARM_UP calls. It reports the mean time per call over all calls and the median over the batches
of the batch's time per call (page timers are coarsened to a millisecond, so single calls cannot be
timed), and the runner adds the processor time per call that the program's whole process tree
(the program, its web and network processes) spent meanwhile, which a loaded machine sways less
than the time on the clock. The rows, each measured in a run of the program of its own:

  set_badge (same count)     set_badge with {count: 1} every time, as a page that sends its
                             unread count again whenever its own state changes does
  set_badge (count changes)  set_badge alternating {count: 1} and {count: 2}
  refused command            a command the capability table does not grant: the shell answers it
                             at once, before any code of the program runs

The baseline is the shared bare_bridge program, whose page reports the mean only. A round measures
every row: for each row, the baseline and every program run once, one after the other, in an
order that rotates from run to run, so that the load of a shared machine falls on all alike. The
ratio column is the median [min-max] over the rounds of a row's mean divided by the mean of the
baseline run made next to it.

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
ROWS = {
    'set_badge (same count)': "bridge.invoke('set_badge', {count: 1})",
    'set_badge (count changes)': "bridge.invoke('set_badge', {count: 1 + (i & 1)})",
    'refused command': "bridge.invoke('not_a_command')",
}

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>round trip</title></head>
<body><h1>Round trip</h1><script>
const bridge = window.__brelmBridge;
const CALLS = %(calls)d, BATCH = %(batch)d, WARM_UP = %(warm_up)d;
const call = (i) => %(call)s;
(async () => {
  for (let i = 0; i < WARM_UP; i++) try { await call(i); } catch {}
  await fetch('/start', {method: 'POST'});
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
  await fetch('/report', {method: 'POST', body: JSON.stringify({mean, median})});
  await bridge.invoke('quit_app');
})();
</script></body></html>"""


def process_tree(root):
    """The pid and every descendant of it."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    parent = int(stat.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(pids):
    """User and system time of the processes, in seconds."""
    ticks = 0
    for pid in pids:
        try:
            with open(f'/proc/{pid}/stat') as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks / os.sysconf('SC_CLK_TCK')


class Run:
    """What the page of the current run has told the server."""
    lock = threading.Condition()
    page = b''
    program_pid = None
    cpu_at_start = None
    result = None


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.answer(Run.page, 'text/html; charset=utf-8')

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with Run.lock:
            # The whole tree at each end: WebKit starts its processes as the page loads.
            cpu = cpu_seconds(process_tree(Run.program_pid))
            if self.path == '/start':
                Run.cpu_at_start = cpu
            elif self.path == '/report':
                Run.result = dict(json.loads(body), cpu_seconds=cpu - Run.cpu_at_start)
                Run.lock.notify_all()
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
            return {'mean': float(words[1])}
    raise RuntimeError(f'{command}: no result\n{out.stderr[-2000:]}')


def run_program(program, page, calls, timeout):
    home = tempfile.mkdtemp(prefix='brelm-round-trip-')
    environment = dict(os.environ, XDG_DATA_HOME=f'{home}/data', XDG_CONFIG_HOME=f'{home}/config',
                       XDG_CACHE_HOME=f'{home}/cache')
    log = open(f'{home}/stderr', 'w+')
    with Run.lock:
        Run.page, Run.result = page, None
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=log, start_new_session=True)
        Run.program_pid = process.pid
    try:
        with Run.lock:
            if not Run.lock.wait_for(lambda: Run.result is not None, timeout):
                log.seek(0)
                raise RuntimeError(f'{program}: no report\n{log.read()[-2000:]}')
            result = Run.result
        # The page quits the program once it has reported.
        process.wait(timeout)
        result['cpu'] = result.pop('cpu_seconds') * 1e6 / calls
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
    pages = {row: (PAGE % {'calls': arguments.calls, 'batch': BATCH, 'warm_up': WARM_UP,
                           'call': call}).encode()
             for row, call in ROWS.items()}

    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer(('127.0.0.1', arguments.port), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()

    # results[row][name] = one outcome per round
    results = {row: {name: [] for name, _ in contestants} for row in ROWS}
    turn = 0
    for round_number in range(arguments.rounds + 1):  # round 0 warms caches and is dropped
        for row in ROWS:
            turn += 1
            shift = turn % len(contestants)
            for name, command in contestants[shift:] + contestants[:shift]:
                if name == contestants[0][0]:
                    outcome = run_baseline(command, arguments.timeout)
                else:
                    outcome = run_program(command, pages[row], arguments.calls, arguments.timeout)
                if round_number > 0:
                    results[row][name].append(outcome)
        print(f'round {round_number}/{arguments.rounds} done', file=sys.stderr, flush=True)
    server.shutdown()

    baseline_name = contestants[0][0]
    print(f'{arguments.calls} sequential calls per run, {arguments.rounds} rounds; '
          'median [min-max] over the rounds; µs per call')
    print(f'{"row":40} {"mean":>22} {"median of batches":>22} {"processor time":>22} '
          f'{"mean / baseline":>18}')
    baseline_means = [outcome['mean'] for row in ROWS for outcome in results[row][baseline_name]]
    print(f'{baseline_name + " (baseline)":40} {spread(baseline_means, 1):>22}')
    for name, _ in contestants[1:]:
        for row in ROWS:
            outcomes = results[row][name]
            ratios = [outcome['mean'] / base['mean']
                      for outcome, base in zip(outcomes, results[row][baseline_name])]
            print(f'{name + ": " + row:40} '
                  f'{spread([outcome["mean"] for outcome in outcomes], 1):>22} '
                  f'{spread([outcome["median"] for outcome in outcomes], 1):>22} '
                  f'{spread([outcome["cpu"] for outcome in outcomes], 1):>22} '
                  f'{spread(ratios, 2):>18}')


if __name__ == '__main__':
    main()
