#!/usr/bin/env python3
"""Drives norvo in a real pseudo-terminal through tmux: the line editor's keys, the echo, the
break keys, the end-of-input keys, and the terminal modes left as they were when the program
ends."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


class Terminal:
    count = 0

    def __init__(self, command, cwd):
        Terminal.count += 1
        self.socket = f"norvo-test-{os.getpid()}-{Terminal.count}"
        self.session = "t"
        self.tmux(["new-session", "-d", "-s", self.session, "-x", "80", "-y", "24", "-c", cwd,
                   command])

    def tmux(self, args):
        return subprocess.run(["tmux", "-L", self.socket] + args, check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", self.session] + list(keys))

    def text(self, text):
        self.tmux(["send-keys", "-t", self.session, "-l", text])

    def screen(self):
        return self.tmux(["capture-pane", "-t", self.session, "-p"])

    def wait_for(self, needle, seconds=5.0):
        # The pane drops trailing blanks, so the needle's lines are compared without them.
        needle = "\n".join(line.rstrip() for line in needle.split("\n"))
        end = time.time() + seconds
        while time.time() < end:
            if needle in self.screen():
                return True
            time.sleep(0.05)
        return False

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): terminal test skipped")
        return 0
    norvo = os.path.abspath(opts.norvo)
    failures = []

    def check(condition, what, term):
        if not condition:
            failures.append(what + "\n--- screen ---\n" + term.screen())

    with tempfile.TemporaryDirectory(prefix="norvo-tty-") as cwd:
        # The shell records the terminal modes before and after, so that they can be compared.
        script = (f"stty -a > before.txt; {norvo}; echo \"status $?\" > status.txt; "
                  "stty -a > after.txt; echo finished; sleep 30")
        term = Terminal(f"sh -c '{script}'", cwd)
        try:
            check(term.wait_for("> "), "the prompt appears", term)
            term.text("(+ 1 2)")
            term.keys("Enter")
            check(term.wait_for("> (+ 1 2)\n3\n> "), "a typed line is echoed and evaluated",
                  term)
            # Backspace erases typed characters; the screen shows only what remains.
            term.text("abc")
            term.keys("BSpace", "BSpace", "BSpace")
            term.text("'x")
            term.keys("Enter")
            check(term.wait_for("> 'x\nX\n"), "Backspace erases characters", term)
            # A tab after the prompt echoes spaces to column 8; one Backspace erases them all.
            term.keys("Tab", "BSpace")
            term.text("(list 1)")
            term.keys("Enter")
            check(term.wait_for("> (list 1)\n(1)\n"), "a tab is erased by one Backspace", term)
            term.keys("Tab")
            term.text("(list 2)")
            term.keys("Enter")
            check(term.wait_for(">       (list 2)\n(2)\n"), "a tab echoes spaces to column 8",
                  term)
            # Ctrl-C while typing drops the line and goes back to the top level.
            term.text("(car")
            term.keys("C-c")
            check(term.wait_for("[ back to top level ]\n> "), "Ctrl-C drops the typed line", term)
            term.text("(car 5)")
            term.keys("Enter")
            check(term.wait_for("error: bad argument type - 5\n> "), "errors are reported", term)
            # The break keys are polled while a computation runs.
            term.text("(loop)")
            term.keys("Enter")
            time.sleep(0.2)
            term.keys("C-t")
            check(term.wait_for("[ Free: "), "Ctrl-T shows the memory status", term)
            term.keys("C-b")
            check(term.wait_for("break: BREAK\nif continued: return from BREAK\n1> "),
                  "Ctrl-B opens a break loop", term)
            term.text("(continue)")
            term.keys("Enter")
            check(term.wait_for("[ continue from break loop ]"), "the loop resumes", term)
            term.keys("C-c")
            check(term.wait_for("[ continue from break loop ]\n\n[ back to top level ]\n> "),
                  "Ctrl-C stops the computation", term)
            # Ctrl-Z on a typed line ends the input: the program ends with status 0.
            term.text("(a")
            term.keys("C-z")
            check(term.wait_for("finished"), "Ctrl-Z ends the program", term)
            with open(os.path.join(cwd, "status.txt")) as f:
                check(f.read().strip() == "status 0", "the exit status is 0", term)
            with open(os.path.join(cwd, "before.txt")) as a, open(
                    os.path.join(cwd, "after.txt")) as b:
                check(a.read() == b.read(), "the terminal modes are restored", term)
        finally:
            term.close()

        # The terminal's own end-of-file key also ends the input.
        term = Terminal(f"sh -c '{norvo}; echo finished; sleep 30'", cwd)
        try:
            check(term.wait_for("> "), "the prompt appears again", term)
            term.keys("C-d")
            check(term.wait_for("finished"), "Ctrl-D ends the program", term)
        finally:
            term.close()

    for f in failures:
        print("FAIL", f)
    print(f"terminal test: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
