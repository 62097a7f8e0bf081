#!/usr/bin/env python3
"""Runs a program as the foreground job of its terminal, in a process group of its own, as an
interactive shell with job control does, so that stop signals really stop it. Exits with the
program's status, or 128 + the signal that ended it."""
import os
import signal
import sys


def main():
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpgrp())
        for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGINT):
            signal.signal(sig, signal.SIG_DFL)
        os.execv(sys.argv[1], sys.argv[1:])
    try:
        os.setpgid(pid, pid)  # as the child does, whichever comes first
    except PermissionError:
        pass  # the child has already started its program
    _, status = os.waitpid(pid, 0)
    os.tcsetpgrp(0, os.getpgrp())
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
