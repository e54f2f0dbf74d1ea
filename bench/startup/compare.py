#!/usr/bin/env python3
"""Runs the shared start-up and memory comparison, then pairs each program with each baseline.

usage: compare.py --port PORT --pairs PROGRAM:BASELINE,... path/to/startup_memory.py [its arguments]

The shared script serves its page and reports every program against the first one. Two things
are added here, neither of which changes how it measures:
- its page is served on PORT, the port that the benchmark build of the program has compiled in
  as its start address;
- after its report, the paired ratios of each PROGRAM:BASELINE pair named in --pairs, computed
  from the same runs, round by round, with the same median [min-max] form. Each round runs every
  program once, in turn, so the two runs of a pair were made under the same load.
"""
import argparse
import runpy
import socketserver
import statistics
import sys

ap = argparse.ArgumentParser(add_help=False)
ap.add_argument("--port", type=int, required=True)
ap.add_argument("--pairs", default="")
ap.add_argument("script")
known, rest = ap.parse_known_args()


class FixedPortServer(socketserver.ThreadingTCPServer):
    allow_reuse_address = True

    def __init__(self, address, handler):
        super().__init__((address[0], known.port), handler)


socketserver.ThreadingTCPServer = FixedPortServer
shared = runpy.run_path(known.script, run_name="startup_memory")

# Every run, in the order the shared script makes them: round by round, each program in turn.
runs = []
measure = shared["one_run"]


def recorded_run(cmd, url, *args, **kwargs):
    result = measure(cmd, url, *args, **kwargs)
    runs.append(result)
    return result


shared["main"].__globals__["one_run"] = recorded_run
sys.argv = [known.script] + rest
shared["main"]()

names = [argument.split("=", 1)[0] for argument in rest if "=" in argument and not argument.startswith("-")]
rounds = [runs[i : i + len(names)] for i in range(0, len(runs), len(names))][1:]  # no warm-up
by_name = {name: [r[names.index(name)] for r in rounds] for name in names}
spread, r2 = shared["spread"], (lambda v: f"{v:.2f}")
for pair in filter(None, known.pairs.split(",")):
    program, baseline = pair.split(":")
    both = [(p, b) for p, b in zip(by_name[program], by_name[baseline]) if p[0] and b[0]]
    if not both:
        print(f"{program} vs {baseline}: no round where both loaded the page")
        continue
    print(
        f"{program} vs {baseline}: startup paired {spread([p[0] / b[0] for p, b in both], r2)}"
        f" pss paired {spread([p[2] / b[2] for p, b in both], r2)} rounds {len(both)}"
    )
