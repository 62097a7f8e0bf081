#!/usr/bin/env python3
"""Drives the terminal probe in a real pseudo-terminal through tmux, under the terminal types
xterm-256color, screen-256color and linux: drawing, keys, mouse, paste, resize, a child program,
the user's screen, suspend and resume, and the terminal given back as it was after every way out
(normal exit, exit without stopping, an uncaught exception, abort, a crash, and signals from
outside)."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TERMS = ["xterm-256color", "screen-256color", "linux"]


class Terminal:
    count = 0

    def __init__(self, command, cwd, term, width=100, height=30):
        Terminal.count += 1
        self.socket = f"framework-test-{os.getpid()}-{Terminal.count}"
        self.session = "t"
        env = ["env", f"TERM={term}", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"]
        self.tmux(["new-session", "-d", "-s", self.session, "-x", str(width), "-y", str(height),
                   "-c", cwd] + env + ["sh", "-c", command])

    def tmux(self, args):
        return subprocess.run(["tmux", "-L", self.socket] + args, check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", self.session] + list(keys))

    def text(self, text):
        self.tmux(["send-keys", "-t", self.session, "-l", text])

    def screen(self):
        return self.tmux(["capture-pane", "-t", self.session, "-p"])

    def screen_with_history(self):
        return self.tmux(["capture-pane", "-t", self.session, "-p", "-S", "-200"])

    def screen_with_attributes(self):
        return self.tmux(["capture-pane", "-t", self.session, "-p", "-e"])

    def flag(self, name):
        return self.tmux(["display-message", "-p", "-t", self.session, "#{" + name + "}"]).strip()

    def wait_for(self, needle, seconds=5.0):
        end = time.time() + seconds
        while time.time() < end:
            if needle in self.screen():
                return True
            time.sleep(0.05)
        return False

    def find_process(self, name):
        # Among the pane's shell and its descendants, a few generations down.
        out = subprocess.run(["ps", "-eo", "pid=,ppid=,comm="], stdout=subprocess.PIPE,
                             text=True).stdout
        procs = [line.split(None, 2) for line in out.splitlines()]
        family = {self.flag("pane_pid")}
        for _ in range(5):
            family |= {pid for pid, ppid, _ in procs if ppid in family}
        for pid, _, comm in procs:
            if pid in family and comm.startswith(name):
                return int(pid)
        return None

    def probe_pid(self):
        return self.find_process("terminal_probe")

    def wait_for_process(self, name, seconds=5.0):
        end = time.time() + seconds
        while time.time() < end:
            if self.find_process(name):
                return True
            time.sleep(0.05)
        return False

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): terminal test skipped")
        return 0
    probe = os.path.abspath(opts.probe)
    failures = []

    def check(condition, what, term=None):
        if not condition:
            failures.append(what + ("\n--- screen ---\n" + term.screen() if term else ""))

    # Without a terminal, and without a UTF-8 locale: one line, status 1.
    run = subprocess.run([probe], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    check(run.returncode == 1 and run.stderr.count("\n") == 1 and "terminal" in run.stderr,
          f"without a terminal: status {run.returncode}, message {run.stderr!r}")

    with tempfile.TemporaryDirectory(prefix="framework-tty-") as cwd:
        # A locale without UTF-8: a clear message, status 1, and the terminal untouched.
        term = Terminal(f"LANG=C LC_ALL=C {probe}; echo \"status $?\"; sleep 30", cwd,
                        "xterm-256color")
        try:
            check(term.wait_for("status 1"), "without UTF-8: status 1", term)
            check("UTF-8" in term.screen() and "LANG" in term.screen(),
                  "without UTF-8: the message says what to set", term)
            check(term.flag("alternate_on") == "0", "without UTF-8: the screen is untouched",
                  term)
        finally:
            term.close()

        # The shell records the terminal settings before and after, so they can be compared.
        script = (f"stty -g > before.txt; echo BEFORE-MARK; {probe}; echo \"status $?\" > "
                  "status.txt; stty -g > after.txt; echo AFTER-MARK; sleep 60")

        def start(term_type, width=100, height=30):
            for name in ["before.txt", "after.txt", "status.txt"]:
                path = os.path.join(cwd, name)
                if os.path.exists(path):
                    os.remove(path)
            term = Terminal(script, cwd, term_type, width, height)
            check(term.wait_for("Проба терминала"), f"{term_type}: the probe draws", term)
            return term

        def given_back(term, term_type, how, status):
            ok = term.wait_for("AFTER-MARK")
            check(ok, f"{term_type}, {how}: the shell goes on", term)
            if not ok:
                return
            with open(os.path.join(cwd, "status.txt")) as f:
                got = f.read().strip()
            check(got == f"status {status}", f"{term_type}, {how}: {got}, expected {status}")
            with open(os.path.join(cwd, "before.txt")) as f:
                before = f.read()
            with open(os.path.join(cwd, "after.txt")) as f:
                after = f.read()
            check(before == after, f"{term_type}, {how}: the terminal settings are restored")
            for name, value in [("alternate_on", "0"), ("mouse_any_flag", "0"),
                                ("mouse_button_flag", "0"), ("mouse_sgr_flag", "0"),
                                ("keypad_cursor_flag", "0"), ("cursor_flag", "1")]:
                got = term.flag(name)
                check(got == value, f"{term_type}, {how}: {name} is {got}", term)
            if term_type != "linux":
                check("BEFORE-MARK" in term.screen(),
                      f"{term_type}, {how}: the user's screen comes back", term)
            elif how == "normal exit":
                # What the shell writes after the program scrolls it up, off the screen.
                check("CHILD-RAN" in term.screen_with_history(),
                      f"{term_type}, {how}: the screen the child left stays", term)
            check("Проба" not in term.screen(), f"{term_type}, {how}: no probe left", term)

        for term_type in TERMS:
            # Keys, mouse and paste, then a normal exit.
            term = start(term_type)
            try:
                # Box drawing, shades and wide characters in their cells; the PC colours as the
                # terminal has them (red on light grey: 256 colours, or 8 and bold).
                screen = term.screen()
                check("░░00░01░02░" in screen and "│ 漢字 wide│░" in screen
                      and "╚══════════╝" in screen, f"{term_type}: cells drawn", term)
                coloured = term.screen_with_attributes()
                if term_type == "linux":
                    check("\x1b[31mПроба" in coloured and "\x1b[1m" in coloured,
                          f"{term_type}: eight colours and bold", term)
                else:
                    check("\x1b[38;5;124m\x1b[48;5;248mПроба" in coloured or
                          "\x1b[38;5;124mПроба" in coloured,
                          f"{term_type}: the PC palette in 256 colours", term)
                # The cursor where the probe puts it, shown.
                check(term.flag("cursor_flag") == "1" and term.flag("cursor_x") == "2" and
                      term.flag("cursor_y") == "11", f"{term_type}: the cursor is placed", term)
                term.keys("F1", "C-Left", "M-x")
                term.text("zЖ")
                check(term.wait_for("key 3B00"), f"{term_type}: F1", term)
                check(term.wait_for("key 7300 char 0 '' shift 04"), f"{term_type}: Ctrl+Left",
                      term)
                check(term.wait_for("key 2D00 char 0 '' shift 08"), f"{term_type}: Alt+X", term)
                check(term.wait_for("key FF00 char 416 'Ж'"), f"{term_type}: UTF-8 text", term)
                # Escape then a key is Alt with it, and the Escape itself is not held back.
                term.keys("Escape")
                check(term.wait_for("key 011B"), f"{term_type}: Escape arrives", term)
                time.sleep(0.1)
                term.keys("F3")
                check(term.wait_for("prefixed key 6A00"), f"{term_type}: Esc F3 is Alt+F3", term)
                term.tmux(["set-buffer", "-b", "p", "one\ntwo"])
                term.tmux(["paste-buffer", "-p", "-b", "p", "-t", term.session])
                check(term.wait_for("paste [one|two]"), f"{term_type}: a paste is one event",
                      term)
                term.text("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<0;10;5M")
                check(term.wait_for("mouse down 9,4 buttons 1 double"),
                      f"{term_type}: a double click", term)
                term.text("\x1b[<0;10;5m")
                # A button held still repeats, and stops repeating when let go.
                term.text("\x1b[<0;20;8M")
                check(term.wait_for("mouse auto 19,7 buttons 1"), f"{term_type}: a held "
                      "button repeats", term)
                term.text("\x1b[<0;20;8m")
                check(term.wait_for("mouse up 19,7"), f"{term_type}: let go", term)
                term.tmux(["resize-window", "-t", term.session, "-x", "120", "-y", "40"])
                check(term.wait_for("size 120x40"), f"{term_type}: resize", term)
                # A child program runs on the user's screen in the normal terminal settings.
                term.keys("c")
                check(term.wait_for("child status 0"), f"{term_type}: the child runs", term)
                with open(os.path.join(cwd, "child.txt")) as f:
                    check(f.read().strip() == "icanon",
                          f"{term_type}: the child runs in the normal terminal settings")
                term.keys("u")
                check(term.wait_for("CHILD-RAN"),
                      f"{term_type}: the user's screen shows the child's output", term)
                term.keys("z")
                check(term.wait_for("Проба терминала"), f"{term_type}: back from the user's "
                      "screen", term)
                check("key 2C7A" not in term.screen(), f"{term_type}: the key that ends the "
                      "user's screen goes nowhere", term)
                term.keys("q")
                given_back(term, term_type, "normal exit", 0)
            finally:
                term.close()

            # Suspended from outside and continued by the shell's job control: the terminal is
            # given back meanwhile, and all is redrawn after.
            term = Terminal("bash --norc --noprofile", cwd, term_type)
            try:
                term.text(f"PS1='$ '; clear; {probe}")
                term.keys("Enter")
                check(term.wait_for("Проба терминала"), f"{term_type}: the probe draws", term)
                os.kill(term.probe_pid(), signal.SIGTSTP)
                check(term.wait_for("Stopped"), f"{term_type}: the probe stops", term)
                check(term.flag("alternate_on") == "0" and term.flag("mouse_any_flag") == "0",
                      f"{term_type}: suspended, the terminal is given back", term)
                term.text("fg")
                term.keys("Enter")
                check(term.wait_for("Проба терминала"), f"{term_type}: resumed, redrawn", term)
                check(term.flag("mouse_any_flag") == "1", f"{term_type}: resumed, the mouse "
                      "is reported again", term)
                term.keys("F2")
                check(term.wait_for("key 3C00"), f"{term_type}: resumed, keys work", term)
                term.keys("q")
                check(term.wait_for("done after"), f"{term_type}: resumed, quits", term)
            finally:
                term.close()

            # Ctrl+C reaches a child that runs, and not us. The probe runs under an interactive
            # shell, in a process group of its own, as a user starts it. (Ctrl+C used to cut the
            # program's wait for its child short: the child seemed to end at once, with 0.)
            term = Terminal("bash --norc --noprofile", cwd, term_type)
            try:
                term.text(f"PS1='$ '; clear; PROBE_CHILD='sleep 20; echo not-interrupted' "
                          f"{probe}; echo \"status $?\"")
                term.keys("Enter")
                check(term.wait_for("Проба терминала"), f"{term_type}: the probe draws", term)
                term.keys("c")
                check(term.wait_for_process("sleep"), f"{term_type}: the child runs", term)
                term.keys("C-c")
                check(term.wait_for("child status 130"), f"{term_type}: Ctrl+C ends the child",
                      term)
                term.keys("F2")
                check(term.wait_for("key 3C00"), f"{term_type}: after the child, keys work", term)
                term.keys("q")
                check(term.wait_for("status 0"), f"{term_type}: the probe ends normally", term)
                check("not-interrupted" not in term.screen(), f"{term_type}: the child was "
                      "stopped", term)
            finally:
                term.close()

            # Every other way out.
            for how, key, sig, status in [("exit", "e", None, 3),
                                          ("uncaught exception", "x", None, 134),
                                          ("abort", "a", None, 134),
                                          ("crash", "s", None, None),
                                          ("SIGTERM", None, signal.SIGTERM, 143),
                                          ("SIGHUP", None, signal.SIGHUP, 129),
                                          ("SIGINT", None, signal.SIGINT, 130),
                                          ("SIGBUS", None, signal.SIGBUS, 135)]:
                term = start(term_type)
                try:
                    if key:
                        term.keys(key)
                    else:
                        os.kill(term.probe_pid(), sig)
                    # A crash ends by SIGSEGV, or by the sanitizer's abort in checked builds.
                    if status is None:
                        ok = term.wait_for("AFTER-MARK")
                        with open(os.path.join(cwd, "status.txt")) as f:
                            got = f.read().strip()
                        check(ok and got in ["status 139", "status 134", "status 1"],
                              f"{term_type}, crash: {got}")
                        status = int(got.split()[1]) if got else -1
                    given_back(term, term_type, how, status)
                finally:
                    term.close()

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
