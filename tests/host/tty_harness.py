"""A pseudo-terminal for the terminal tests: norvo runs in a tmux pane, keys are sent with
send-keys and the screen is read with capture-pane."""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time


class Terminal:
    count = 0

    def __init__(self, command, cwd, width=80, height=24):
        Terminal.count += 1
        self.socket = f"norvo-test-{os.getpid()}-{Terminal.count}"
        self.session = "t"
        self.tmux(["new-session", "-d", "-s", self.session, "-x", str(width), "-y", str(height),
                   "-c", cwd, command])

    def tmux(self, args):
        return subprocess.run(["tmux", "-L", self.socket] + args, check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", self.session] + list(keys))

    def text(self, text):
        self.tmux(["send-keys", "-t", self.session, "-l", text])

    def line(self, text):
        self.text(text)
        self.keys("Enter")

    def paste(self, text):
        self.tmux(["set-buffer", "--", text])
        self.tmux(["paste-buffer", "-t", self.session])

    def resize(self, width, height):
        self.tmux(["resize-window", "-t", self.session, "-x", str(width), "-y", str(height)])

    def clear(self):
        """Clears the pane's screen and history without sending anything to the program."""
        self.tmux(["send-keys", "-R", "-t", self.session])
        self.tmux(["clear-history", "-t", self.session])

    def screen(self):
        return self.tmux(["capture-pane", "-t", self.session, "-p"])

    def pane_tty(self):
        return self.tmux(["display-message", "-p", "-t", self.session, "#{pane_tty}"]).strip()

    def pane_pid(self):
        return int(self.tmux(["display-message", "-p", "-t", self.session, "#{pane_pid}"]))

    def child_pid(self, name="norvo", seconds=5.0):
        """The pid of the program started by the pane's shell, or by a child of it."""
        end = time.time() + seconds
        while time.time() < end:
            parents = [self.pane_pid()]
            while parents:
                parent = parents.pop()
                try:
                    with open(f"/proc/{parent}/task/{parent}/children") as f:
                        for pid in f.read().split():
                            with open(f"/proc/{pid}/comm") as c:
                                if c.read().strip() == name:
                                    return int(pid)
                            parents.append(int(pid))
                except OSError:
                    pass
            time.sleep(0.05)
        raise RuntimeError("no child process " + name)

    def modes(self):
        """The pane's terminal modes as stty shows them from outside."""
        return subprocess.run(["stty", "-a", "-F", self.pane_tty()], check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    @staticmethod
    def wait(holds, seconds):
        """Polls until holds() is true, for at most the given seconds."""
        end = time.time() + seconds
        while time.time() < end:
            if holds():
                return True
            time.sleep(0.05)
        return False

    def wait_modes(self, condition, seconds=5.0):
        """Waits until condition(the pane's terminal modes) holds."""
        return self.wait(lambda: condition(self.modes()), seconds)

    def wait_for(self, needle, seconds=5.0):
        # The pane drops trailing blanks, so the needle's lines are compared without them.
        needle = "\n".join(line.rstrip() for line in needle.split("\n"))
        return self.wait(lambda: needle in self.screen(), seconds)

    def wait_until(self, condition, seconds=5.0):
        """Waits until condition(rows of the screen) holds."""
        return self.wait(lambda: condition(self.screen().split("\n")), seconds)

    def wait_for_pattern(self, pattern, seconds=5.0):
        return self.wait(lambda: re.search(pattern, self.screen()), seconds)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)


def raw_mode(modes):
    """Whether stty's report shows the modes of norvo's line editor."""
    words = modes.split()
    return "-icanon" in words and "-echo" in words and "-isig" in words


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, condition, what, term=None):
        if not condition:
            screen = term.screen() if term else ""
            self.failures.append(what + ("\n--- screen ---\n" + screen if term else ""))

    def report(self, name):
        for f in self.failures:
            print("FAIL", f)
        print(f"{name}: {len(self.failures)} failure(s)")
        return 1 if self.failures else 0


def run_groups(name, groups):
    """The command line of a terminal test: --norvo PROGRAM; each group of checks runs with
    the checks, a fresh working directory and the program."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): terminal test skipped")
        return 0
    norvo = os.path.abspath(opts.norvo)
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="norvo-tty-") as cwd:
        for group in groups:
            group(checks, cwd, norvo)
    return checks.report(name)
