#!/usr/bin/env python3
"""Stands in for the system's browser, mail and telephone handlers in the end-to-end tests: posts the
address it was asked to open to the test's server, so the test can wait for it."""
import sys
import urllib.request

report_to, address = sys.argv[1], sys.argv[2]
urllib.request.urlopen(urllib.request.Request(report_to, data=address.encode(), method="POST"))
