#!/usr/bin/env python3
"""Runs the shared start-up and memory comparison with its page on a fixed port.

The comparison serves its page on a port of its own choosing and hands it to each program as
{url}; our program's start address is compiled in, so here the page's server takes the port
that the benchmark build of the program was built with. Everything else is the shared script,
unchanged: usage as for startup_memory.py, with --port first.
"""
import runpy
import socketserver
import sys

if len(sys.argv) < 3 or sys.argv[1] != "--port":
    sys.exit("usage: fixed_port.py --port PORT path/to/startup_memory.py [its arguments]")
port = int(sys.argv[2])
script = sys.argv[3]


class FixedPortServer(socketserver.ThreadingTCPServer):
    allow_reuse_address = True

    def __init__(self, address, handler):
        super().__init__((address[0], port), handler)


socketserver.ThreadingTCPServer = FixedPortServer
sys.argv = [script] + sys.argv[4:]
runpy.run_path(script, run_name="__main__")
