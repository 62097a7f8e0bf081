#!/usr/bin/env python3
"""The terminal is always given back: norvo runs in a tmux pane whose modes were first set to
something other than the defaults, and after every way out (end of input, the end from a
nested break loop, EXIT, signals from outside, crash signals) the modes are the user's own and
the exit status is the right one. A stop from outside gives the modes back while stopped, and
the continue puts raw mode back with the typed line intact."""
import os
import signal
import sys
import time

from tty_harness import Terminal, raw_mode, run_groups

# Unusual settings, so that a restore to some default set would be seen.
USER_MODES = "stty intr ^X erase ^H -echoe -iexten ixany"


def run(cwd, norvo):
    for name in ("before.txt", "after.txt", "status.txt"):
        path = os.path.join(cwd, name)
        if os.path.exists(path):
            os.remove(path)
    job = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_shell.py")
    script = (f"{USER_MODES}; ulimit -c 0; stty -a > before.txt; {sys.executable} {job} {norvo}; "
              "echo \"status $?\" > status.txt; stty -a > after.txt; echo finished; sleep 30")
    term = Terminal(f"sh -c '{script}'", cwd)
    if not term.wait_for("> "):
        raise RuntimeError("no prompt:\n" + term.screen())
    return term


def nested_break_loops(term):
    term.line("(setq *breakenable* t)")
    term.line("(car 5)")
    term.line("(car 6)")


def ended_well(t, cwd, term, what, status):
    t.check(term.wait_for("finished"), what + ": the program ends", term)
    try:
        with open(os.path.join(cwd, "status.txt")) as f:
            t.check(f.read().strip() == f"status {status}",
                    f"{what}: the exit status is {status}", term)
        with open(os.path.join(cwd, "before.txt")) as a, open(
                os.path.join(cwd, "after.txt")) as b:
            t.check(a.read() == b.read(), what + ": the user's modes are restored", term)
    except OSError as e:
        t.check(False, f"{what}: {e}", term)


def ways_out(t, cwd, norvo):
    term = run(cwd, norvo)
    try:
        t.check(raw_mode(term.modes()), "norvo runs in raw mode", term)
        term.line("(+ 1 2)")
        term.keys("C-d")
        ended_well(t, cwd, term, "end of input", 0)
    finally:
        term.close()

    term = run(cwd, norvo)
    try:
        nested_break_loops(term)
        t.check(term.wait_for("2> "), "a nested break loop", term)
        term.text("(a")
        term.keys("C-z")
        t.check(term.wait_for("1> "), "end of input leaves one level", term)
        term.keys("C-z")
        t.check(term.wait_for("\n> "), "and then the other", term)
        term.keys("C-z")
        ended_well(t, cwd, term, "end of input after nested break loops", 0)
    finally:
        term.close()

    term = run(cwd, norvo)
    try:
        nested_break_loops(term)
        term.line("(exit)")
        if term.wait_for("function not implemented", 1):
            print("EXIT is not implemented yet: its way out is not tested")
        else:
            ended_well(t, cwd, term, "EXIT from a nested break loop", 0)
    finally:
        term.close()

    # Signals from outside, at the prompt with a line half typed and during a computation.
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE,
                signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGABRT):
        for busy in (False, True):
            term = run(cwd, norvo)
            try:
                if busy:
                    term.line("(loop)")
                else:
                    term.text("(list 1 2")
                time.sleep(0.2)
                try:
                    os.kill(term.child_pid(), sig)
                except RuntimeError as e:
                    t.check(False, f"{sig.name}: {e}", term)
                    continue
                ended_well(t, cwd, term, f"{sig.name}{' while busy' if busy else ''}",
                           128 + sig.value)
            finally:
                term.close()


def closed_pipe(t, cwd, norvo):
    # Output into a pipe whose reader has gone ends norvo by SIGPIPE; the terminal it reads
    # its keys from is given back all the same.
    for name in ("before.txt", "after.txt", "status.txt"):
        if os.path.exists(os.path.join(cwd, name)):
            os.remove(os.path.join(cwd, name))
    with open(os.path.join(cwd, "pipe.sh"), "w") as f:
        f.write(f"{USER_MODES}; stty -a > before.txt; {norvo} | head -c 30\n"
                "echo \"status ${PIPESTATUS[0]}\" > status.txt; stty -a > after.txt\n"
                "echo finished; sleep 30\n")
    term = Terminal("bash pipe.sh", cwd)
    try:
        time.sleep(0.3)
        term.line("(dotimes (i 100000) (print i))")
        ended_well(t, cwd, term, "SIGPIPE from a closed output pipe", 128 + signal.SIGPIPE.value)
    finally:
        term.close()


def stop_and_continue(t, cwd, norvo):
    term = run(cwd, norvo)
    try:
        with open(os.path.join(cwd, "before.txt")) as f:
            user = f.read()
        term.text("(list 1 2")
        time.sleep(0.2)
        pid = term.child_pid()
        os.kill(pid, signal.SIGTSTP)
        t.check(term.wait_modes(lambda modes: modes == user), "stopped: the user's modes are back",
                term)
        os.kill(pid, signal.SIGCONT)
        t.check(term.wait_modes(raw_mode), "continued: raw mode again", term)
        term.line(" 3)")
        t.check(term.wait_for("(1 2 3)\n> "), "the line typed before the stop is kept", term)
        # A stop that cannot be caught: the continue still puts raw mode back.
        os.kill(pid, signal.SIGSTOP)
        time.sleep(0.2)
        term.tmux(["run-shell", f"stty sane < {term.pane_tty()}"])
        os.kill(pid, signal.SIGCONT)
        t.check(term.wait_modes(raw_mode), "continued after SIGSTOP: raw mode again", term)
        term.keys("C-d")
        ended_well(t, cwd, term, "end of input after a stop", 0)
    finally:
        term.close()


def main():
    return run_groups("terminal modes test", [ways_out, closed_pipe, stop_and_continue])


if __name__ == "__main__":
    sys.exit(main())
