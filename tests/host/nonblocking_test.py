#!/usr/bin/env python3
"""Standard handles that the starting program left non-blocking: input that comes slowly is
waited for, not taken for its end, and output that a slow reader holds up is written whole."""
import argparse
import fcntl
import os
import subprocess
import sys
import time


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    norvo = os.path.abspath(parser.parse_args().norvo)
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    non_blocking(in_read)
    non_blocking(out_write)
    child = subprocess.Popen([norvo], stdin=in_read, stdout=out_write, stderr=out_write)
    os.close(in_read)
    os.close(out_write)
    # The lines come late; the output is far more than a pipe holds and is read late.
    for line in [b"(dotimes (i 30000) (print i))\n", b"(print 'end)\n"]:
        time.sleep(0.5)
        try:
            os.write(in_write, line)
        except BrokenPipeError:
            break  # the program has ended before its input did
    os.close(in_write)
    time.sleep(0.5)
    data = b""
    while chunk := os.read(out_read, 65536):
        data += chunk
    status = child.wait(timeout=60)
    text = data.decode()
    failures = []
    if status != 0:
        failures.append("exit status %d" % status)
    expected = "NORVO version 2.0\n> %s\nNIL\n> END\nEND\n> " % "\n".join(
        str(i) for i in range(30000))
    if text != expected:
        failures.append("the output is incomplete: %d bytes, ending %r" % (len(text), text[-40:]))
    for f in failures:
        print("FAIL", f)
    print(f"non-blocking test: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
