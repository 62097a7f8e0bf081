#!/usr/bin/env python3
"""Runs lispedit in a real pseudo-terminal through tmux, under the terminal types
xterm-256color, screen-256color and linux: a file opened from the command line and another from
the file dialog, editing, find and replace, saving with a .BAK, the bracket check, norvo run on
the file and the way back, Alt+F5 before and after a run, the shell, help and its navigation,
and the exit that leaves norvo's screen with the cursor at the start of the bottom row."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "framework"))
from terminal_test import TERMS, Terminal  # noqa: E402

WIDTH, HEIGHT = 80, 25


def wait_gone(t, needle, seconds=5.0):
    end = time.time() + seconds
    while time.time() < end:
        if needle not in t.screen():
            return True
        time.sleep(0.05)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lispedit", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): lispedit test skipped")
        return 0
    lispedit = os.path.abspath(opts.lispedit)
    failures = []

    def check(condition, what, term, t=None):
        if not condition:
            screen = t.screen() if t else ""
            failures.append(f"{term}: {what}")
            print(f"FAIL {term}: {what}\n{screen}")
        return condition

    for term in TERMS:
        with tempfile.TemporaryDirectory(prefix="lispedit-tty-") as work:
            test_lsp = os.path.join(work, "test.lsp")
            with open(test_lsp, "w") as f:
                f.write("(print (+ 40 1))\n")
            with open(os.path.join(work, "other.lsp"), "w") as f:
                f.write("(other-file)\n")
            # The shell's screen before the editor, to be seen again with Alt+F5.
            command = (f"echo BEFORE-EDITOR; SHELL=/bin/sh {lispedit} test.lsp; "
                       "sleep 60")
            t = Terminal(command, work, term, WIDTH, HEIGHT)
            try:
                flow(t, term, work, test_lsp, check)
            finally:
                t.close()
    print("lispedit test:", "FAILED" if failures else "passed")
    return 1 if failures else 0


def flow(t, term, work, test_lsp, check):
    alternate = term != "linux"
    if not check(t.wait_for(test_lsp), "the window of the file on the command line", term, t):
        return
    screen = t.screen()
    check("F10 Меню" in screen and "1═[" in screen.replace("═1═", "1═"),
          "the status line and window number 1", term, t)
    check(":" in screen.splitlines()[0][-8:], "the clock", term, t)

    # Alt+F5 before any run: the screen from before the editor (on a terminal that keeps it).
    t.keys("M-F5")
    if alternate:
        check(t.wait_for("BEFORE-EDITOR"), "Alt+F5 shows the shell's screen", term, t)
        check("Текстовый Редактор Лиспа Версия 1.1, 1996 г. автор: команда norvo" in t.screen(),
              "the start-up line on standard output", term, t)
    else:
        check(wait_gone(t, "F10 Меню"), "Alt+F5 shows the user's screen", term, t)
    t.keys("q")
    check(t.wait_for("F10 Меню"), "a key returns from the user's screen", term, t)
    check("q(print" not in t.screen(), "that key goes nowhere else", term, t)

    # Editing: a line typed at the start.
    t.text("(setq x 1)")
    t.keys("Enter")
    check(t.wait_for("(setq x 1)"), "typed text", term, t)

    # Brackets: balanced, then one ( too many.
    t.keys("F8")
    check(t.wait_for("Скобки в порядке"), "F8: balanced", term, t)
    t.keys("Enter")
    wait_gone(t, "Скобки в порядке")
    t.text("(")
    t.keys("F8")
    check(t.wait_for("Не хватает 1 ) скобок"), "F8: a closing bracket missing", term, t)
    check("Ошибка" in t.screen(), "F8: the error title", term, t)
    t.keys("Enter")
    wait_gone(t, "Не хватает")
    t.keys("BSpace")

    # Find, then replace with the prompt.
    t.keys("C-q", "f")
    check(t.wait_for("Текст для поиска"), "the find dialog", term, t)
    t.text("nothing-like-it")
    t.keys("Enter")
    check(t.wait_for("Искомой строки не найдено."), "not found", term, t)
    t.keys("Enter")
    wait_gone(t, "Искомой строки")
    t.keys("C-q", "a")
    check(t.wait_for("Новый текст"), "the replace dialog", term, t)
    t.text("40")  # the text in the line is selected: typing replaces it
    t.keys("Tab")
    t.text("41")
    t.keys("Enter")
    check(t.wait_for("Заменить это вхождение?"), "the replace prompt", term, t)
    t.keys("Enter")  # the default button: Yes
    check(t.wait_for("(print (+ 41 1))"), "the occurrence replaced", term, t)

    # Saving: the old version in test.BAK.
    t.keys("F2")
    bak = os.path.join(work, "test.BAK")
    deadline = time.time() + 5
    while time.time() < deadline and not os.path.exists(bak):
        time.sleep(0.05)
    time.sleep(0.2)
    with open(test_lsp) as f:
        saved = f.read()
    check(saved == "(setq x 1)\n(print (+ 41 1))\n", f"the saved text {saved!r}", term, t)
    check(os.path.exists(bak) and open(bak).read() == "(print (+ 40 1))\n", "the backup", term, t)

    # Ctrl+F9: norvo loads the file in the same terminal; ending it comes back.
    t.keys("C-F9")
    check(t.wait_for("NORVO version 2.0"), "norvo's banner", term, t)
    check(t.wait_for("42"), "norvo ran the file", term, t)
    t.keys("C-d")
    check(t.wait_for("F10 Меню"), "back in the editor after norvo", term, t)
    check("(setq x 1)" in t.screen(), "the editor's screen intact", term, t)

    # Alt+F5 after the run: norvo's last screen.
    t.keys("M-F5")
    check(t.wait_for("NORVO version 2.0"), "Alt+F5 shows norvo's screen", term, t)
    t.keys("Space")
    check(t.wait_for("F10 Меню"), "back from norvo's screen", term, t)

    # The shell from the File menu (its seventh item).
    t.keys("F10", "Down")
    for _ in range(6):
        t.keys("Down")
    check(t.wait_for("Временный выход в ДОС"), "the shell item's hint", term, t)
    t.keys("Enter")
    check(t.wait_for("Для возврата наберите EXIT ."), "the shell's message", term, t)
    t.text("echo shell-$((40+2))")
    t.keys("Enter")
    check(t.wait_for("shell-42"), "a command in the shell", term, t)
    t.text("exit")
    t.keys("Enter")
    check(t.wait_for("F10 Меню"), "back from the shell", term, t)

    # Help: topic 0, a cross-reference followed with Tab and Enter, Alt+F1 back.
    t.keys("F1")
    check(t.wait_for("Окно редактора"), "F1 opens the editor window's topic", term, t)
    t.keys("Tab", "Enter")
    check(wait_gone(t, "Клавиши окна редактора:"), "Enter follows a reference", term, t)
    t.keys("M-F1")
    check(t.wait_for("Клавиши окна редактора:"), "Alt+F1 goes back", term, t)
    t.keys("Escape")
    check(wait_gone(t, "Помощь ═"), "Escape closes help", term, t)

    # The file dialog: other.lsp opens in window 2.
    t.keys("F3")
    check(t.wait_for("Открыть файл"), "the file dialog", term, t)
    check("other.lsp" in t.screen(), "the dialog lists the .lsp files", term, t)
    t.text("other.lsp")
    t.keys("Enter")
    check(t.wait_for("(other-file)"), "the file opened from the dialog", term, t)
    check(os.path.join(work, "other.lsp") in t.screen(), "its full name as the title", term, t)

    # Exit: norvo's last screen stays, the cursor at the start of the bottom row.
    t.keys("M-x")
    check(wait_gone(t, "F10 Меню"), "Alt+X ends the editor", term, t)
    time.sleep(0.3)
    check("NORVO version 2.0" in t.screen(), "norvo's screen left after exit", term, t)
    x, y = t.flag("cursor_x"), t.flag("cursor_y")
    check((x, y) == ("0", str(HEIGHT - 1)), f"the cursor at the bottom row's start ({x},{y})",
          term, t)


if __name__ == "__main__":
    sys.exit(main())
