#!/usr/bin/env python3
"""Ctrl-C stops the walks of the evaluator over lists that the program has made circular, in a
real pseudo-terminal: binding lists, PROGV's names and local function definitions. Each used to
spin without looking at the keys, so only killing the process ended it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from tty_harness import Terminal, run_groups  # noqa: E402

NAMES = "(LET ((L (LIST 'X))) (RPLACD L L) L)"

CASES = [
    ("a LET of a circular list of names", f"(EVAL (LIST 'LET {NAMES} 1))"),
    ("a LET of a circular list of bindings with value forms",
     "(EVAL (LIST 'LET (LET ((L (LIST '(X 1)))) (RPLACD L L) L) 1))"),
    ("a PROGV of a circular list of names", f"(EVAL (LIST 'PROGV (LIST 'QUOTE {NAMES}) NIL 1))"),
    ("a FLET of a circular list of definitions",
     "(EVAL (LIST 'FLET (LET ((L (LIST '(F () 1)))) (RPLACD L L) L) 1))"),
]


def circular_walks(t, cwd, norvo):
    for what, expression in CASES:
        term = Terminal(f"sh -c '{norvo}; echo finished; sleep 30'", cwd, 200, 24)
        try:
            t.check(term.wait_for("> "), "prompt before " + what, term)
            term.line(expression)
            term.wait(lambda: False, 0.3)
            term.keys("C-c")
            t.check(term.wait_for("[ back to top level ]\n> "), "Ctrl-C stops " + what, term)
            term.line("(LIST 'STILL 'HERE)")
            t.check(term.wait_for("(STILL HERE)\n> "), "the loop goes on after " + what, term)
        finally:
            term.close()


if __name__ == "__main__":
    sys.exit(run_groups("break_keys", [circular_walks]))
