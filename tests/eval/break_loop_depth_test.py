#!/usr/bin/env python3
"""Break loops nested down to the native stack guard must make progress.

With a small native stack and *BREAKENABLE* set, each line X opens one more break loop, until a
loop lies so deep that its reader meets the stack guard before it can read a character. That
loop used to print "error: evaluation stack overflow" for ever, as each report landed in the
loop again. Now an error that lands in a break loop before any input was read there leaves that
loop, so every line is used up and the run ends.
"""
import argparse
import os
import resource
import subprocess
import sys

LINES = 1500


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    parser.add_argument("--stack-kb", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=120)
    opts = parser.parse_args()

    def small_stack():
        size = opts.stack_kb * 1024
        resource.setrlimit(resource.RLIMIT_STACK, (size, size))

    text = "(SETQ *BREAKENABLE* T)\n" + "X\n" * LINES
    text += "(SETQ *BREAKENABLE* NIL)\n(TOP-LEVEL)\n(LIST 'STILL 'HERE)\n"
    try:
        proc = subprocess.run([os.path.abspath(opts.norvo)], input=text.encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=opts.timeout, preexec_fn=small_stack)
    except subprocess.TimeoutExpired as e:
        out = e.stdout or b""
        print(f"FAIL: no end after {opts.timeout} s; {len(out)} bytes of output, ending:")
        print(out[-300:].decode("latin-1"))
        return 1
    out = proc.stdout.decode("latin-1")
    failures = []
    if proc.returncode != 0:
        failures.append(f"exit status {proc.returncode}")
    if "error: evaluation stack overflow" not in out:
        failures.append("the break loops never reached the stack guard")
    if out.count("error: unbound variable - X") != LINES:
        failures.append(f"{out.count('error: unbound variable - X')} of {LINES} lines reported")
    if not out.endswith("[ back to top level ]\n> (STILL HERE)\n> "):
        failures.append("the top level did not come back: " + repr(out[-200:]))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print(f"{LINES} lines read; the deepest break loops were left at the stack guard")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
