// The fixture of lispedit's headless tests: the application run against a scripted event
// source in a fresh directory of its own, with the built help file and a stand-in for norvo.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/lisp_app.h"
#include "event_source.h"
#include "golden.h"

// A scripted source that also keeps the bottom row of every screen presented, so a test can
// see a message that is written over it only while a command works.
class TRecordingSource : public THeadlessSource {
 public:
  void present(const TCellGrid& grid, TPoint cursor, bool cursorVisible, bool block) override {
    THeadlessSource::present(grid, cursor, cursorVisible, block);
    bottomRows.push_back(rowText(grid, grid.height() - 1));
  }
  int runChild(const std::function<int()>& child) override {
    ++children;
    return child();
  }
  void showUserScreen() override { ++userScreens; }
  std::vector<std::string> bottomRows;
  int children = 0;
  int userScreens = 0;
};

struct LispAppTest : ::testing::Test {
  TRecordingSource src;
  std::unique_ptr<TLispApp> app;
  std::filesystem::path dir;       // the current directory while the test runs
  std::filesystem::path bin;       // where the stand-in norvo lies
  std::filesystem::path previous;  // the directory to go back to

  void SetUp() override;
  void TearDown() override;
  // Makes the application with these arguments and starts it (the script so far runs in
  // any modal loop the start opens, such as the about box).
  void start(std::vector<std::string> files, bool withHelp = true);
  // Drops what is left of the script (its actions run: they must not need the program).
  void drainScript() {
    TEvent e;
    while (!src.exhausted()) src.waitEvent(e, 0);
  }
  // Runs the event loop over the rest of the script.
  void run();
  std::string write(const std::string& name, const std::string& text);
  std::string read(const std::string& name) const;
  // A stand-in norvo that records its arguments, one a line, in `args.txt`.
  void fakeNorvo(const std::string& script);
  std::string screenRow(int y) const { return rowText(src.screen(), y); }
  std::string screenText() const;
  // A screen dump with the temporary directory's random name masked.
  std::string masked(std::string dump) const;
  // Compares the screen with a golden file when the script reaches this point.
  void snapLater(const char* name);
  void snap(const char* name);
};
