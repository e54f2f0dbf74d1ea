#!/usr/bin/env python3
"""The largest set_menu as the page sees it: the page of the real program times its own calls.

usage: page_timing.py --port PORT --rounds N --calls N NAME=PROGRAM [NAME=PROGRAM ...]

Serves a page on 127.0.0.1:PORT (the start address the programs have compiled in). The page
installs the largest bar the command allows (10 menus of 80 items, every label 80 characters,
half of them two bytes long, every id 120 bytes, a shortcut on every item, 10 Dock entries) and
then times, with performance.now() around each awaited call:
- changing: calls that alternate between two such bars that differ in every item's label;
- identical: calls that send the bar that is already installed.
Between calls it waits for two animation frames, so that whatever the call left to redraw is
drawn before the next one starts. Each round starts every program once, in turn, with fresh data
folders; the first round is a warm-up. Prints, per program and row, the median, mean and
[min-max] of all calls, and for each later program the paired ratio to the first (the ratio of
the two programs' medians within each round, as median [min-max]).
"""
import argparse
import json
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from program_bench import QuietHandler, program_homes, serve  # noqa: E402

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>set_menu timing</title></head>
<body><p>Timing set_menu.</p><script>
const CALLS = %(calls)d;
const bridge = window.__brelmBridge;
const padded = (text, length, filler) => text + filler.repeat(Math.max(0, length - text.length));
const number = (n) => String(n).padStart(4, '0');
const label = (prefix, n) => padded(prefix + ' ' + number(n) + ' ', 40, 'x') + '\\u00e9'.repeat(40);
const id = (n) => padded('menu.item.' + number(n) + '/', 120, '_');
const accel = (n) => 'CmdOrCtrl+Shift+' + String.fromCharCode(65 + n %% 26);
const bar = (prefix) => ({
  menus: Array.from({length: 10}, (_, m) => ({
    label: label('Menu', m),
    items: Array.from({length: 80}, (_, i) => {
      const n = m * 80 + i;
      return {kind: 'item', id: id(n), label: label(prefix, n), accel: accel(n)};
    })})),
  dock: Array.from({length: 10}, (_, i) => ({id: id(i), label: label('Dock', i)}))});
const frames = () => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done)));
const timed = async (args) => {
  await frames();
  const start = performance.now();
  await bridge.invoke('set_menu', args);
  return performance.now() - start;
};
(async () => {
  try {
    const first = bar('Item'), second = bar('Entry');
    await timed(first);
    const changing = [], identical = [];
    for (let i = 0; i < CALLS; ++i) changing.push(await timed(i %% 2 ? first : second));
    for (let i = 0; i < CALLS; ++i) identical.push(await timed(first));
    await fetch('/report', {method: 'POST', body: JSON.stringify({changing, identical})});
  } catch (error) {
    await fetch('/report', {method: 'POST', body: JSON.stringify({error: String(error)})});
  }
})();
</script></body></html>"""

HTML = "text/html; charset=utf-8"
ROWS = ("changing", "identical")
reports = []
reported = threading.Event()


def handler_for(page):
    class Handler(QuietHandler):
        def do_GET(self):
            self.answer(200, page, HTML)

        def do_POST(self):
            report = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
            # Answered before the report is taken, since taking it ends the program.
            self.answer(200, b"ok", HTML)
            reports.append(report)
            reported.set()

    return Handler


def one_run(command, timeout):
    reported.clear()
    home = tempfile.mkdtemp(prefix="set-menu-bench-")
    environment = dict(os.environ, **program_homes(home))
    program = subprocess.Popen(shlex.split(command), env=environment, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not reported.wait(timeout):
            raise SystemExit(f"{command}: the page reported nothing in {timeout} s")
        report = reports.pop()
        if "error" in report:
            raise SystemExit(f"{command}: the page failed: {report['error']}")
        return report
    finally:
        os.killpg(program.pid, signal.SIGKILL)
        program.wait()
        shutil.rmtree(home, ignore_errors=True)


def spread(values):
    return (f"median {statistics.median(values):.2f} ms mean {statistics.fmean(values):.2f} ms "
            f"[{min(values):.2f}-{max(values):.2f}]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--calls", type=int, default=40)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    programs = [program.split("=", 1) for program in options.programs]

    page = (PAGE % {"calls": options.calls}).encode()
    server = serve(("127.0.0.1", options.port), handler_for(page))

    results = {name: [] for name, _ in programs}
    for _ in range(options.rounds + 1):  # the first round is a warm-up
        for name, command in programs:
            results[name].append(one_run(command, options.timeout))
    first = programs[0][0]
    for row in ROWS:
        for name, _ in programs:
            rounds = [report[row] for report in results[name][1:]]
            line = f"set_menu largest, {row} bar, {name}: {spread([t for r in rounds for t in r])}"
            if name != first:
                base = [report[row] for report in results[first][1:]]
                ratios = [statistics.median(r) / statistics.median(b) for r, b in zip(rounds, base)]
                line += (f" | vs {first}: paired {statistics.median(ratios):.2f} "
                         f"[{min(ratios):.2f}-{max(ratios):.2f}]")
            print(line)
    server.shutdown()


if __name__ == "__main__":
    main()
