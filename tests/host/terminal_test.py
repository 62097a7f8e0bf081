#!/usr/bin/env python3
"""Drives norvo in a real pseudo-terminal through tmux: the line editor's keys, the echo, the
history, lines wider than the terminal, keys typed ahead, GET-KEY, the break keys during
computations, long output and the library's long loops, the end-of-input keys, and output
shown before a read that waits."""
import os
import sys
import time

from tty_harness import Terminal, run_groups


def session(cwd, norvo, width=80, height=24):
    term = Terminal(f"sh -c '{norvo}; echo finished; sleep 30'", cwd, width, height)
    if not term.wait_for("> "):
        raise RuntimeError("no prompt:\n" + term.screen())
    return term


def first_steps(t, cwd, norvo):
    """The keys of the line editor as they were first built, and the modes at the end."""
    script = (f"stty -a > before.txt; {norvo}; echo \"status $?\" > status.txt; "
              "stty -a > after.txt; echo finished; sleep 30")
    term = Terminal(f"sh -c '{script}'", cwd)
    try:
        t.check(term.wait_for("> "), "the prompt appears", term)
        term.line("(+ 1 2)")
        t.check(term.wait_for("> (+ 1 2)\n3\n> "), "a typed line is echoed and evaluated", term)
        # Backspace erases typed characters; the screen shows only what remains.
        term.text("abc")
        term.keys("BSpace", "BSpace", "BSpace")
        term.line("'x")
        t.check(term.wait_for("> 'x\nX\n"), "Backspace erases characters", term)
        # A tab after the prompt echoes spaces to column 8; one Backspace erases them all.
        term.keys("Tab", "BSpace")
        term.line("(list 1)")
        t.check(term.wait_for("> (list 1)\n(1)\n"), "a tab is erased by one Backspace", term)
        term.keys("Tab")
        term.line("(list 2)")
        t.check(term.wait_for(">       (list 2)\n(2)\n"), "a tab echoes spaces to column 8", term)
        # Ctrl-C while typing drops the line and goes back to the top level.
        term.text("(car")
        term.keys("C-c")
        t.check(term.wait_for("[ back to top level ]\n> "), "Ctrl-C drops the typed line", term)
        term.line("(car 5)")
        t.check(term.wait_for("error: bad argument type - 5\n> "), "errors are reported", term)
        # The break keys are polled while a computation runs.
        term.line("(loop)")
        time.sleep(0.2)
        term.keys("C-t")
        t.check(term.wait_for_pattern(r"\n\[ Free: -?\d+, GC calls: \d+, Total: \d+ \]"),
                "Ctrl-T shows the memory status line", term)
        term.keys("C-b")
        t.check(term.wait_for("break: BREAK\nif continued: return from BREAK\n1> "),
                "Ctrl-B opens a break loop", term)
        term.line("(continue)")
        t.check(term.wait_for("[ continue from break loop ]"), "the loop resumes", term)
        term.keys("C-c")
        t.check(term.wait_for("[ continue from break loop ]\n\n[ back to top level ]\n> "),
                "Ctrl-C stops the computation", term)
        # Ctrl-Z on a typed line ends the input: the program ends with status 0.
        term.text("(a")
        term.keys("C-z")
        t.check(term.wait_for("finished"), "Ctrl-Z ends the program", term)
        with open(os.path.join(cwd, "status.txt")) as f:
            t.check(f.read().strip() == "status 0", "the exit status is 0", term)
        with open(os.path.join(cwd, "before.txt")) as a, open(
                os.path.join(cwd, "after.txt")) as b:
            t.check(a.read() == b.read(), "the terminal modes are restored", term)
    finally:
        term.close()

    # The terminal's own end-of-file key also ends the input.
    term = session(cwd, norvo)
    try:
        term.keys("C-d")
        t.check(term.wait_for("finished"), "Ctrl-D ends the program", term)
    finally:
        term.close()

    # With the end-of-file key switched off, the code that marks it so (0, which Ctrl-Space
    # types) used to end the program.
    term = Terminal(f"sh -c 'stty eof undef; {norvo}; echo finished; sleep 30'", cwd)
    try:
        t.check(term.wait_for("> "), "the prompt with no end-of-file key", term)
        term.keys("C-Space")
        term.line("1")
        term.line("'alive")
        t.check(term.wait_for("ALIVE\n> "), "Ctrl-Space does not end the input", term)
        t.check("finished" not in term.screen(), "the program goes on", term)
    finally:
        term.close()


def editing_keys(t, cwd, norvo):
    term = session(cwd, norvo)
    try:
        # A cursor key used to discard the line and deliver a code the reader rejected.
        term.text("(list 1 3)")
        term.keys("Left", "Left")
        term.text("2 ")
        t.check(term.wait_for("> (list 1 2 3)"), "Left moves back within the line", term)
        term.keys("Enter")
        t.check(term.wait_for("> (list 1 2 3)\n(1 2 3)\n> "),
                "the line edited in its middle is delivered whole", term)
        term.text("list 4 5)")
        term.keys("Home")
        term.text("(")
        term.keys("End")
        term.keys("Left", "Left", "Left", "Left", "Right", "Delete", "Delete")
        term.keys("Enter")
        t.check(term.wait_for("> (list 4)\n(4)\n"), "Home, End, Right and Delete", term)
        term.text("(+ 1 2) (* 2 3)")
        term.keys("C-Left", "C-Left")
        term.text("7 ")
        term.keys("C-Right")
        term.keys("Delete")
        term.keys("Enter")
        t.check(term.wait_for("> (+ 1 2) (* 7 2 )\n3\n> 14\n"), "Ctrl+Left and Ctrl+Right", term)
        # Keys with no meaning in a line are not typed into it.
        term.text("(list 8")
        term.keys("F1", "PPage", "IC")
        term.line(")")
        t.check(term.wait_for("> (list 8)\n(8)\n"), "F1, Page Up, Insert are ignored", term)
        # Up and Down recall this run's lines; the line being typed comes back last.
        term.text("(list 'draft")
        term.keys("Up")
        t.check(term.wait_for("> (list 8)"), "Up recalls the last line", term)
        term.keys("Up", "Up", "Down")
        t.check(term.wait_for("> (+ 1 2) (* 7 2 )"), "Up and Down walk the history", term)
        term.keys("Down", "Down")
        term.line(")")
        t.check(term.wait_for("> (list 'draft)\n(DRAFT)\n"), "the draft comes back", term)
        term.keys("Up", "Up", "Up")
        term.keys("Enter")
        t.check(term.wait_for("> (list 4)\n(4)\n> "), "a recalled line is delivered", term)
    finally:
        term.close()


def transcript(t, cwd, norvo):
    # The transcript holds the prompt, each finished line once and the output: no echo of the
    # keys, of erasing, of moves or of recalled lines.
    log = os.path.join(cwd, "log.txt")
    term = Terminal(f"sh -c '{norvo} -tlog.txt; echo finished; sleep 30'", cwd)
    try:
        t.check(term.wait_for("> "), "the prompt with a transcript", term)
        term.text("(+ 1 3)")
        term.keys("Left", "BSpace")
        term.text("2")
        term.keys("End", "Enter")
        term.keys("Up", "Enter")
        term.keys("C-d")
        t.check(term.wait_for("finished"), "the program with a transcript ends", term)
        with open(log) as f:
            text = f.read()
        t.check(text == "> (+ 1 2)\n3\n> (+ 1 2)\n3\n> \n",
                "the transcript holds the finished lines only: " + repr(text), term)
    finally:
        term.close()
        if os.path.exists(log):
            os.remove(log)


def plain_terminal(t, cwd, norvo):
    # Where TERM says the terminal has no cursor moves, none is written: the line is edited at
    # its end with Backspace-space-Backspace, and the history still works.
    term = Terminal(f"sh -c 'TERM=dumb {norvo}; sleep 30'", cwd)
    try:
        t.check(term.wait_for("> "), "the prompt on a plain terminal", term)
        term.text("(+ 1 2)")
        term.keys("Left", "BSpace", "BSpace")
        term.line("3)")
        t.check(term.wait_for("> (+ 1 3)\n4\n> "), "a plain terminal: Backspace at the end", term)
        term.keys("Up")
        term.keys("BSpace", "BSpace")
        term.line("4)")
        t.check(term.wait_for("> (+ 1 4)\n5\n> "), "a plain terminal: Up recalls", term)
    finally:
        term.close()


def wrapping(t, cwd, norvo):
    term = session(cwd, norvo, width=20, height=12)
    try:
        # 2 for the prompt + 30: two rows. Erasing back across the margin keeps the screen.
        term.text("(list 'aaaaaaaaaaaaaaaaaaaaaaa)")
        t.check(term.wait_for("> (list 'aaaaaaaaaaa\naaaaaaaaaaaa)"), "a long line wraps",
                term)
        for _ in range(14):
            term.keys("BSpace")
        t.check(term.wait_until(lambda rows: rows[1:3] == ["> (list 'aaaaaaaaaa", ""]),
                "Backspace crosses the margin back", term)
        term.text("bbbbbbbbbbbbbbbbbb")
        term.keys("Home", "Right", "Right", "Right", "Right", "Right")
        term.text("x")
        term.keys("End")
        term.line(")")
        t.check(term.wait_for("> (listx 'aaaaaaaaaa\nbbbbbbbbbbbbbbbbbb)\n"),
                "inserting near the start redraws the wrapped rest", term)
        t.check(term.wait_for("LISTX\n>"), "the edited line is read",
                term)
        # A SIGWINCH during a line keeps the line.
        term.text("(list 1 2")
        term.resize(30, 12)
        time.sleep(0.3)
        term.line(" 3)")
        t.check(term.wait_for("(1 2 3)\n> "), "a resize keeps the typed line", term)
    finally:
        term.close()


def typed_ahead(t, cwd, norvo):
    term = session(cwd, norvo)
    try:
        # Keys typed while a computation runs wait for the line editor, around a Ctrl-T and
        # after the Ctrl-C that ends the computation.
        term.line("(loop)")
        time.sleep(0.2)
        term.text("(+ 1")
        term.keys("C-t")
        term.line(" 2)")
        time.sleep(0.2)
        term.keys("C-c")
        t.check(term.wait_for_pattern(r"\[ Free: [^\]]*\]\n\[ back to top level \]\n"
                                      r"> \(\+ 1 2\)\n3\n>"),
                "typed-ahead text is kept", term)
        # Pasted lines are read one after the other.
        term.clear()
        term.line("(loop)")
        time.sleep(0.2)
        term.paste("(list 1)\r(list 2)\r")
        time.sleep(0.2)
        term.keys("C-c")
        t.check(term.wait_for("> (list 1)\n(1)\n> (list 2)\n(2)\n> "),
                "pasted lines are all read", term)
        # The break-key poll after each delivered line used to scan all the text still queued,
        # so that reading a long paste took time in the square of its length.
        term.clear()
        paste = os.path.join(cwd, "paste.txt")
        with open(paste, "w") as f:
            f.write("".join("(+ %d 1)\n" % i for i in range(200000)) + "'pasted\n")
        term.tmux(["load-buffer", paste])
        term.tmux(["paste-buffer", "-t", term.session])
        t.check(term.wait_for("> 'pasted\nPASTED\n> ", 120), "a long paste is read whole", term)
    finally:
        term.close()
    # Keys typed while init.lsp is loaded are kept too.
    with open(os.path.join(cwd, "init.lsp"), "w") as f:
        f.write("(loop)\n")
    term = Terminal(f"sh -c '{norvo}; echo finished; sleep 30'", cwd)
    try:
        time.sleep(0.3)
        term.line("(list 'early)")
        time.sleep(0.2)
        term.keys("C-c")
        t.check(term.wait_for("> (list 'early)\n(EARLY)\n> "),
                "keys typed while init.lsp loads are kept", term)
    finally:
        term.close()
        os.remove(os.path.join(cwd, "init.lsp"))


def get_key(t, cwd, norvo):
    term = session(cwd, norvo)
    try:
        term.line("(list (get-key) (get-key) (get-key) (get-key) (get-key) (get-key))")
        time.sleep(0.2)
        term.keys("F1")
        term.keys("Escape")
        time.sleep(0.2)  # a bare Escape is known by the pause after it
        term.keys("C-c", "A")
        term.keys("Left")
        t.check(term.wait_for("(0 59 27 3 65 0)\n> "),
                "GET-KEY: F1 as 0 and 59, Escape, Ctrl-C without acting, A", term)
        term.line("(get-key)")
        t.check(term.wait_for("75\n> "), "the second code of a key comes with the next call",
                term)
        term.text("(get-key)")
        term.keys("Enter", "x")
        t.check(term.wait_for("120\n> "), "GET-KEY reads a key typed ahead", term)
        # An Escape typed during a computation, a pause, then a key: two keys, not an Alt key.
        # The computation runs until the file "go" appears.
        term.line("(progn (loop (if (open \"go\") (return))) (list (get-key) (get-key)))")
        time.sleep(0.2)
        term.keys("Escape")
        time.sleep(0.3)
        term.keys("x")
        time.sleep(0.2)
        open(os.path.join(cwd, "go"), "w").close()
        t.check(term.wait_for("(27 120)\n> "), "a lone Escape typed ahead stays alone", term)
        os.remove(os.path.join(cwd, "go"))
    finally:
        term.close()


def break_keys(t, cwd, norvo):
    term = session(cwd, norvo)
    try:
        term.line("(dotimes (i 10000000) (print i))")
        time.sleep(0.5)
        term.line("(+ 2 3)")  # typed while the output goes on: kept for the next line
        term.keys("C-c")
        t.check(term.wait_for("[ back to top level ]\n> (+ 2 3)\n5\n> ", 10),
                "Ctrl-C stops long output, and the line typed meanwhile is read", term)
        term.line("(dotimes (i 10000000) (princ \"some output \"))")
        time.sleep(0.5)
        term.keys("C-b")
        t.check(term.wait_for("break: BREAK\nif continued: return from BREAK\n1> ", 10),
                "Ctrl-B opens a break loop during long output", term)
        term.keys("C-c")
        t.check(term.wait_for("[ back to top level ]\n> "), "and Ctrl-C leaves it", term)
        # Loops of the library on circular lists.
        term.line("(progn (setq c (list 1 2 3)) (rplacd (cddr c) c) (setq d (list 1 2 3)) "
                  "(rplacd (cddr d) d) t)")
        for form in ["(last c)", "(nconc c '(4))", "(equal c d)", "(member 4 c)",
                     "(assoc 4 (list (cons 5 6) (cons 7 8) c))", "(prin1 c)",
                     "(format nil \"~a\" c)", "(dolist (x c) nil)",
                     "(dotimes (i 2000000000) nil)"]:
            term.clear()
            term.line(form)
            time.sleep(0.3)
            term.keys("C-c")
            t.check(term.wait_for("[ back to top level ]\n> "), "Ctrl-C stops " + form, term)
        term.line("(length c)")
        t.check(term.wait_for("error: bad argument\n> ", 20), "LENGTH of a circle is an error",
                term)
    finally:
        term.close()


def output_into_pipe(t, cwd, norvo):
    # Keys come from the terminal while the output goes into a pipe: the break keys still act,
    # and the echo is plain text.
    term = Terminal(f"sh -c '{norvo} | cat; sleep 30'", cwd)
    try:
        t.check(term.wait_for("> "), "the prompt through a pipe", term)
        term.text("(list 1 2)")
        term.keys("BSpace", "BSpace")
        term.line(")")
        t.check(term.wait_for("> (list 1 )\n(1)\n> "), "echo and erasing through a pipe", term)
        term.line("(dotimes (i 10000000) (print i))")
        time.sleep(0.5)
        term.keys("C-c")
        t.check(term.wait_for("[ back to top level ]\n> ", 10),
                "Ctrl-C stops long output into a pipe", term)
    finally:
        term.close()


def waiting_read(t, cwd, norvo):
    # Output written before a read of a file that waits (a FIFO whose writer is slow) used to
    # stay in the console's buffer until the read was over.
    fifo = os.path.join(cwd, "slow.fifo")
    os.mkfifo(fifo)
    term = session(cwd, norvo)
    try:
        term.line('(progn (setq f (open "slow.fifo")) (princ "Name? ") (read-line f))')
        writer = None
        end = time.time() + 5
        while writer is None and time.time() < end:
            try:
                writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)  # once norvo reads it
            except OSError:
                time.sleep(0.05)
        t.check(writer is not None, "the FIFO is opened", term)
        if writer is not None:
            t.check(term.wait_for("(read-line f))\nName? "), "output before a waiting read shows",
                    term)
            os.write(writer, b"answer\n")
            os.close(writer)
            t.check(term.wait_for('Name? "answer"\n> '), "the read gets its line", term)
    finally:
        term.close()
        os.remove(fifo)


def main():
    return run_groups("terminal test", [
        first_steps, editing_keys, transcript, plain_terminal, wrapping, typed_ahead, get_key,
        break_keys, output_into_pipe, waiting_read])


if __name__ == "__main__":
    sys.exit(main())
