#!/usr/bin/env python3
"""Runs the framework's demo program in a real pseudo-terminal through tmux, under the terminal
types xterm-256color, screen-256color and linux: the about box at start, the menu with its hint,
numbered windows and Alt+digit, moving a window with Ctrl+F5, the file dialog on a real
directory, a message box, and the terminal given back at Alt+X."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_test import TERMS, Terminal  # noqa: E402


def top_line_of(screen, title):
    """The row and text of the frame line that holds `title`, or (-1, "")."""
    for row, line in enumerate(screen.splitlines()):
        if title in line:
            return row, line
    return -1, ""


def wait_until(t, condition, seconds=5.0):
    """True once condition(screen lines) holds, polling the pane."""
    end = time.time() + seconds
    while time.time() < end:
        if condition(t.screen().splitlines()):
            return True
        time.sleep(0.05)
    return False


def wait_gone(t, needle, seconds=5.0):
    return wait_until(t, lambda lines: not any(needle in line for line in lines), seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--demo", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): demo test skipped")
        return 0
    demo = os.path.abspath(opts.demo)
    failures = []

    def check(condition, what, term, screen=""):
        if not condition:
            failures.append(f"{term}: {what}")
            print(f"FAIL {term}: {what}\n{screen}")

    with tempfile.TemporaryDirectory() as work:
        for name in ["test.lsp", "OTHER.LSP", "notes.txt"]:
            with open(os.path.join(work, name), "w") as f:
                f.write("(defun f (x) x)\n")
        os.mkdir(os.path.join(work, "sub"))
        for term in TERMS:
            t = Terminal(f"SHELL=/bin/sh {demo}; echo demo-ended-$?; sleep 30", work, term, 80, 25)
            try:
                check(t.wait_for("О редакторе"), "the about box at start", term, t.screen())
                t.keys("Enter")
                check(t.wait_for("F10 Меню"), "the status line", term, t.screen())

                # The menu: F10, Down opens File with its first item and hint.
                t.keys("F10")
                t.keys("Down")
                check(t.wait_for("Создать новый файл в новом окне"), "the hint of New", term,
                      t.screen())
                t.keys("Enter")
                check(t.wait_for("Без имени"), "a new window", term, t.screen())
                t.keys("F10", "Down", "Enter")
                check(t.wait_for("Строка 1 окна 2"), "a second window, numbered 2", term,
                      t.screen())

                # Alt+1 makes window 1 active: its frame becomes the double line.
                t.keys("M-1")
                check(t.wait_for("Строка 1 окна 1"), "Alt+1 brings window 1 forward", term,
                      t.screen())
                row, line = top_line_of(t.screen(), "Без имени")
                check(line.startswith("╔") and "1" in line, "window 1 active after Alt+1", term,
                      t.screen())

                # Ctrl+F5 then cursor keys move the window; Enter keeps the place.
                t.keys("C-F5", "Right", "Right", "Down", "Enter")

                def moved(lines):
                    row2, line2 = top_line_of("\n".join(lines), "Без имени")
                    return row2 == row + 1 and "╔" in line2 and \
                        line2.index("╔") == line.index("╔") + 2

                check(wait_until(t, moved), "Ctrl+F5 moved the window", term, t.screen())

                # The file dialog lists *.LSP without regard to case.
                t.keys("F3")
                check(t.wait_for("Открыть файл"), "the file dialog", term, t.screen())
                screen = t.screen()
                check("test.lsp" in screen and "OTHER.LSP" in screen and "sub/" in screen
                      and "notes.txt" not in screen, "the files of the mask", term, screen)
                t.keys("Escape")
                check(wait_gone(t, "Открыть файл"), "Escape closes the dialog", term, t.screen())

                # A message box from the Demo menu.
                t.keys("F10", "Right", "Enter", "Enter")
                check(t.wait_for("Не хватает 1 ) скобок"), "the error message box", term,
                      t.screen())
                check("Ошибка" in t.screen(), "its title", term, t.screen())
                t.keys("Enter")
                check(wait_gone(t, "Не хватает"), "Enter closes the message box", term,
                      t.screen())

                # The mouse (SGR reports, as the terminal sends them): a click on "Файл" opens
                # the menu, a click on the desktop closes it.
                t.text("\x1b[<0;4;1M\x1b[<0;4;1m")
                check(t.wait_for("Сменить каталог..."), "a click opens the File menu", term,
                      t.screen())
                t.text("\x1b[<0;60;20M\x1b[<0;60;20m")
                check(wait_gone(t, "Сменить каталог..."), "a click outside closes it", term,
                      t.screen())

                # The shell from the File menu, and back with exit.
                t.keys("F10", "Enter", "Up", "Up")  # "Выход в ДОС", from the bottom of the menu
                check(t.wait_for("Временный выход в ДОС"), "the hint of the shell item", term,
                      t.screen())
                t.keys("Enter")
                check(t.wait_for("Для возврата наберите EXIT ."), "the shell's message", term,
                      t.screen())
                t.text("echo shell-$((6*7))")
                t.keys("Enter")
                check(t.wait_for("shell-42"), "a command in the shell", term, t.screen())
                t.text("exit")
                t.keys("Enter")
                check(t.wait_for("F10 Меню"), "the demo back after the shell", term, t.screen())

                # A new size: the status line moves to the new bottom row.
                t.tmux(["resize-window", "-t", t.session, "-x", "100", "-y", "30"])
                check(wait_until(t, lambda lines: len(lines) >= 30 and "F10 Меню" in lines[29]),
                      "the status line on the new bottom row", term, t.screen())

                # Alt+X ends the program and gives the terminal back.
                t.keys("M-x")
                check(t.wait_for("demo-ended-0"), "Alt+X ends the demo with status 0", term,
                      t.screen())
                check(t.flag("alternate_on") == "0", "the alternate screen is left", term)
                check(t.flag("cursor_flag") == "1", "the cursor is visible again", term)
            finally:
                t.close()
    print("demo test:", "FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
