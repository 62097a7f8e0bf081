#!/usr/bin/env python3
"""lispedit's figures, measured in a pseudo-terminal of 80x25 cells (TERM=xterm-256color):
the start to the first full screen, Ctrl+F9 to norvo's banner for a small file, and norvo's
end to the editor's full screen again. Prints the median and the worst of RUNS runs."""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import tempfile
import termios
import time

CTRL_F9 = b"\x1b[20;5~"
STATUS = "Меню".encode()  # the last item of the status line
BANNER = b"NORVO version 2.0"


def read_until(fd, needle, buffer, timeout=10.0):
    """Reads from fd until `needle` is in what came since the start of `buffer`; the time."""
    end = time.monotonic() + timeout
    while needle not in buffer:
        left = end - time.monotonic()
        if left <= 0:
            raise TimeoutError(needle)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                buffer += os.read(fd, 65536)
            except OSError:
                raise TimeoutError(needle)
    return time.monotonic(), buffer


def one_run(lispedit, directory):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execve(lispedit, [lispedit, "small.lsp"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.monotonic()
    try:
        shown, _ = read_until(fd, STATUS, b"")
        time.sleep(0.3)
        os.read(fd, 65536) if select.select([fd], [], [], 0)[0] else None
        sent = time.monotonic()
        os.write(fd, CTRL_F9)
        banner, out = read_until(fd, BANNER, b"")
        read_until(fd, b"\n> ", out)
        time.sleep(0.2)
        while select.select([fd], [], [], 0.05)[0]:
            os.read(fd, 65536)
        ended = time.monotonic()
        os.write(fd, b"\x04")  # Ctrl+D ends norvo
        back, _ = read_until(fd, STATUS, b"")
        os.write(fd, b"\x1bx")  # Alt+X
        time.sleep(0.2)
    finally:
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)
    return shown - start, banner - sent, back - ended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lispedit", required=True)
    parser.add_argument("--runs", type=int, default=15)
    opts = parser.parse_args()
    lispedit = os.path.abspath(opts.lispedit)
    results = []
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "small.lsp"), "w") as f:
            f.write("(defun square (x) (* x x))\n(print (square 12))\n")
        for _ in range(opts.runs):
            results.append(one_run(lispedit, directory))
    names = ["start to the first full screen", "Ctrl+F9 to norvo's banner",
             "norvo's end to the editor's screen"]
    for i, name in enumerate(names):
        values = [r[i] * 1000 for r in results]
        print(f"{name:38s} median {statistics.median(values):6.1f} ms   worst "
              f"{max(values):6.1f} ms   ({len(values)} runs)")


if __name__ == "__main__":
    main()
