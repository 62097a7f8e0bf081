#!/usr/bin/env python3
"""SYSTEM and the transcript in a real pseudo-terminal (tmux): the command runs with the user's
own terminal modes, Ctrl-C stops the command and not norvo, output keeps its order, the
interactive shell works, and the transcript holds each completed line once without the echo
of keystrokes or erasures."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tty_harness import Terminal, run_groups  # noqa: E402


def read(cwd, name):
    try:
        with open(os.path.join(cwd, name), "rb") as f:
            return f.read()
    except OSError:
        return None


def system_and_transcript(checks, cwd, norvo):
    check = checks.check
    # The outer shell survives the Ctrl-C meant for the command (it would end after norvo).
    script = (f"trap : INT; stty -a > before.txt; SHELL=/bin/sh {norvo} -ttr.log; "
              "stty -a > after.txt; echo finished; sleep 30")
    term = Terminal(f"sh -c '{script}'", cwd)
    try:
        check(term.wait_for("> "), "the prompt appears", term)
        term.text('(system "stty -a > during.txt")')
        term.keys("Enter")
        check(term.wait_for('(system "stty -a > during.txt")\nT\n> '),
              "SYSTEM returns T", term)
        before = read(cwd, "before.txt")
        check(before is not None and before == read(cwd, "during.txt"),
              "the command runs in the user's own terminal modes", term)

        # Ctrl-C stops the command; norvo goes on, with its line editor working again. The key
        # is pressed once the command has started: on a loaded machine a slow build may still be
        # on its way to starting it when the line's echo shows.
        term.text('(system "echo started; sleep 20; echo not-stopped")')
        term.keys("Enter")
        term.wait_for('not-stopped")\nstarted\n', 10)
        term.keys("C-c")
        check(term.wait_for('not-stopped")\nstarted\n^CT\n> ', 5) or
              term.wait_for('not-stopped")\nstarted\nT\n> ', 1),
              "Ctrl-C stops the command and SYSTEM returns T", term)
        check("not-stopped\n" not in term.screen(), "the command did not go on", term)
        term.text("(+ 1 2x")
        term.keys("BSpace")
        term.text(")")
        term.keys("Enter")
        check(term.wait_for("> (+ 1 2)\n3\n> "), "raw mode is back after the command",
              term)

        term.text('(progn (princ "before ") (system "echo during") (princ "after"))')
        term.keys("Enter")
        check(term.wait_for("before during\nafter\"after\"\n> "),
              "output before, by and after the command keeps its order", term)

        # (SYSTEM) is an interactive shell, left by its own exit command.
        term.text("(system)")
        term.keys("Enter")
        term.wait_for("(system)\n", 2)
        term.text("echo inside-$((40+2))")
        term.keys("Enter")
        check(term.wait_for("inside-42"), "the interactive shell runs commands", term)
        term.text("exit")
        term.keys("Enter")
        check(term.wait_for("exit\nT\n> "), "leaving the shell returns T", term)

        # A typed line with an erasure, for the transcript.
        term.text("(list 1 2xy")
        term.keys("BSpace", "BSpace")
        term.text(")")
        term.keys("Enter")
        check(term.wait_for("> (list 1 2)\n(1 2)\n> "), "the edited line is evaluated",
              term)
        # A command that leaves the terminal changed does not change what norvo restores.
        term.text('(system "stty -icanon -echo -isig")')
        term.keys("Enter")
        check(term.wait_for('(system "stty -icanon -echo -isig")\nT\n> '),
              "a command may change the modes", term)
        term.keys("C-d")
        check(term.wait_for("finished"), "Ctrl-D ends the program", term)
        check(before == read(cwd, "after.txt"), "the terminal modes are restored", term)

        log = read(cwd, "tr.log") or b""
        check(b"> (list 1 2)\n(1 2)\n" in log, "the transcript holds the completed line",
              term)
        check(log.count(b"(list 1 2") == 1 and b"xy" not in log and b"\b" not in log,
              "the transcript holds no echo of keys or erasures: %r" % log, term)
        check(log.count(b'(system "stty -a > during.txt")\nT\n') == 1,
              "each line is in the transcript once: %r" % log, term)
        check(b"before during\nafter" not in log and b"before after\"after\"" in log,
              "the transcript holds norvo's own output, not the command's: %r" % log, term)
    finally:
        term.close()


if __name__ == "__main__":
    sys.exit(run_groups("system terminal test", [system_and_transcript]))
