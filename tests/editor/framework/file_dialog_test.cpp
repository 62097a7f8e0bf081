// The file and change-directory dialogs on a real directory tree: masks matched without regard
// to case, directories and "..", the information line, the messages, the chosen full path.
#include "file_dialog.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chdir_dialog.h"
#include "input_line.h"
#include "list_viewer.h"
#include "test_app.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own small directory tree and makes it the working directory, so that
// relative names typed into a dialog resolve there. The dialog tests queue keys, mouse events and
// checks on src first and then run the dialog modally; a queued check sees the dialog as the
// events before it have left it.
struct FileDialogTest : AppTest {
  fs::path root, saved;
  void SetUp() override {
    AppTest::SetUp();
    // The expected information lines show 2:07pm for a 14:07 UTC file time, so the zone is fixed
    // before a date is formatted.
    setenv("TZ", "UTC", 1);
    tzset();
    saved = fs::current_path();
    // mkdtemp replaces the X's in place, so the template must be a writable array.
    char tmpl[] = "/tmp/fdtestXXXXXX";
    root = mkdtemp(tmpl);
    write("test.lsp", "(defun f ())");
    write("B.LSP", "");
    write("notes.txt", "x");
    fs::create_directory(root / "sub");
    fs::create_directory(root / "Каталог");
    write("sub/inner.lsp", "");
    // 1996-03-05 14:07 UTC
    struct utimbuf t {
      826034820, 826034820
    };
    // Must follow the write of test.lsp, which would set a new modification time.
    utime((root / "test.lsp").c_str(), &t);
    fs::current_path(root);
  }
  void TearDown() override {
    // Leaves the tree before it is deleted, since a test may have ended inside root or sub.
    fs::current_path(saved);
    fs::remove_all(root);
  }
  // The temporary stream closes at the end of the statement, so the text can be read back once
  // this returns. It creates no directories: sub has to exist before sub/inner.lsp is written.
  void write(const char* name, const char* text) { std::ofstream(root / name) << text; }
};

std::vector<std::string> names(TFileDialog* d) {
  std::vector<std::string> out;
  auto* list = reinterpret_cast<TListViewer*>(d->fileList);
  for (int i = 0; i < list->range; ++i) out.push_back(list->getText(i));
  return out;
}

TEST_F(FileDialogTest, MaskMatchesWithoutRegardToCaseAndListsDirectories) {
  auto* d = new TFileDialog("*.LSP", "Открыть файл", "~И~мя", fdOpenButton | fdHelpButton, 100);
  // Files come first, then the parent entry, then the directories. The mask drops notes.txt but
  // does not filter directories.
  EXPECT_EQ(names(d), std::vector<std::string>({"B.LSP", "test.lsp", "../", "sub/", "Каталог/"}));
  EXPECT_EQ(d->fileName->getData(), "*.LSP");
  delete d;
}

TEST_F(FileDialogTest, InformationLineAndLayout) {
  auto* d = new TFileDialog("*.lsp", "Открыть файл", "~И~мя", fdOpenButton | fdHelpButton, 100);
  // Item 1 is test.lsp, after B.LSP; the queued screen check expects its size and date on the
  // information line.
  d->fileList->focusItem(1);
  TFileEntry e;
  e.name = "test.lsp";
  e.size = 12;
  e.modified = 826034820;
  EXPECT_EQ(fileInfoLine(e), " test.lsp     12        Мар  5, 1996   2:07pm");
  e.directory = true;
  e.name = "sub";
  EXPECT_EQ(fileInfoLine(e), " sub          Каталог   Мар  5, 1996   2:07pm");
  e.modified = 826034820 - 14 * 3600;  // just after midnight
  // The last seven characters are the time: 14:07 less 14 hours is 00:07, which a twelve-hour
  // clock shows as 12:07.
  EXPECT_EQ(fileInfoLine(e).substr(fileInfoLine(e).size() - 7), "12:07am");
  // The directory line holds the temporary directory's name: it is checked apart.
  snapLater("file_dialog", TRect(15, 3, 66, 19));
  src.then([&] {
    EXPECT_EQ(rowText(src.screen(), 20, 16, 47), " test.lsp     12        Мар  5, 1996   2:07pm  ");
    EXPECT_EQ(rowText(src.screen(), 19, 17, 30).substr(0, root.string().size() + 6),
              root.string() + "/*.lsp");
  });
  src.key(kbEsc);
  EXPECT_EQ(app.executeDialog(d), cmCancel);
}

TEST_F(FileDialogTest, WildcardsDirectoriesAndAChosenFile) {
  auto* d = new TFileDialog("*.lsp", "Открыть файл", "~И~мя", fdOpenButton, 100);
  src.text(U"sub");
  src.key(kbEnter);  // a directory: change into it
  src.then([&] {
    EXPECT_EQ(d->directory(), (root / "sub").string());
    // The mask *.lsp survives the change of directory, so inner.lsp is listed.
    EXPECT_EQ(names(d), std::vector<std::string>({"inner.lsp", "../"}));
  });
  src.text(U"*.txt");  // a new wildcard: read again, stay open
  src.key(kbEnter);
  // Taken relative to sub, where the dialog now stands, so it leads back to root and finds
  // notes.txt there.
  src.text(U"../*.TXT");
  src.key(kbEnter);
  src.then([&] { EXPECT_EQ(names(d).front(), "notes.txt"); });
  src.text(U"new.lsp");  // a file that does not exist yet is still a name
  src.key(kbEnter);
  EXPECT_EQ(app.desktop->execView(d), cmFileOpen);
  // The bare name is joined to the directory the dialog last moved to, which is root again.
  EXPECT_EQ(d->getFileName(), (root / "new.lsp").string());
  delete d;
}

TEST_F(FileDialogTest, Messages) {
  auto* d = new TFileDialog("*.lsp", "Сохранить файл с именем", "~И~мя", fdOKButton, 101);
  src.text(U"nodir/x.lsp");
  src.key(kbEnter);
  snapLater("file_dialog_bad_dir", TRect(20, 8, 62, 18));
  src.key(kbEnter);  // closes the message
  // Closing the message returns to the same dialog, still open for another name.
  src.then([&] { EXPECT_EQ(app.modalView(), d); });
  src.text(U"a*b/c.lsp");  // a wildcard in a directory's name
  src.key(kbEnter);
  src.then([&] {
    // While the message is up, it is the modal view instead of the dialog.
    EXPECT_NE(app.modalView(), d);
    EXPECT_NE(dumpScreen(src.screen()).find("Неверное имя файла."), std::string::npos);
  });
  src.key(kbEnter);
  src.text(std::u32string(300, U'x'));  // cut at the line's 79 characters
  src.key(kbEsc);
  EXPECT_EQ(app.desktop->execView(d), cmCancel);
  EXPECT_EQ(d->fileName->getData().size(), 79u);
  delete d;
}

TEST_F(FileDialogTest, ChangeDirectoryDialog) {
  auto* d = new TChDirDialog(cdHelpButton, 101);
  std::vector<std::string> tree;
  auto* list = reinterpret_cast<TListViewer*>(d->dirList);
  for (int i = 0; i < list->range; ++i) tree.push_back(list->getText(i));
  ASSERT_GE(tree.size(), 4u);
  EXPECT_EQ(tree.front(), "Диски ");
  // The two subdirectories end the list, sub before Каталог, so sub is last but one and its branch
  // mark continues downwards. Its indent grows with the depth of root: with six rows, sub is row 4
  // and has 2 * (6 - 3) = 6 spaces.
  EXPECT_EQ(tree[tree.size() - 2], std::string(2 * (tree.size() - 3), ' ') + "├──sub");
  EXPECT_EQ(d->dirInput->getData(), root.string());
  src.text(U"nowhere");
  src.key(kbEnter);
  src.then([&] { EXPECT_NE(app.modalView(), d); });  // "Неправильный каталог."
  snapLater("chdir_invalid", TRect(20, 8, 62, 18));
  src.key(kbEnter);
  src.text(U"sub");
  src.key(kbEnter);
  EXPECT_EQ(app.desktop->execView(d), cmOK);
  // Accepting the dialog changes the working directory of the process itself; TearDown restores
  // it.
  EXPECT_EQ(fs::current_path(), root / "sub");
  delete d;
}

}  // namespace

namespace {

TEST_F(FileDialogTest, ListingsAreCutAtTheLimitAndAMissingDirectoryIsAnError) {
  TDirectoryListing l = readDirectory(root.string(), "*", 3);
  // Root holds three files and two directories, five entries against a limit of three.
  EXPECT_TRUE(l.truncated);
  EXPECT_EQ(l.entries.size(), 4u);  // three entries, then ".."
  TDirectoryListing none = readDirectory((root / "missing").string(), "*");
  EXPECT_FALSE(none.ok);
  // Hidden files only for a mask that asks for them.
  write(".hidden.lsp", "");
  // B.LSP, test.lsp, "..", sub and Каталог; the hidden file matches the mask's ending but is left
  // out.
  EXPECT_EQ(readDirectory(root.string(), "*.lsp").entries.size(), 5u);
  EXPECT_EQ(readDirectory(root.string(), ".*").entries.front().name, ".hidden.lsp");
}

TEST(ExpandPath, RelativeAndDottedPaths) {
  // The ".." cancels "a", and the rest is joined to the base directory. An absolute path ignores
  // the base, and ".." at the top stays there.
  EXPECT_EQ(expandPath("a/../b.lsp", "/home/u"), "/home/u/b.lsp");
  EXPECT_EQ(expandPath("/etc/", "/home/u"), "/etc");
  EXPECT_EQ(expandPath("..", "/"), "/");
  EXPECT_TRUE(hasWildcards("*.l?p"));
  EXPECT_FALSE(hasWildcards("test.lsp"));
}

}  // namespace

namespace {

TEST_F(FileDialogTest, ADoubleClickOnAFileChoosesItAndTheWheelScrolls) {
  auto* d = new TFileDialog("*.lsp", "Открыть файл", "~И~мя", fdOpenButton, 100);
  // The dialog is centred in the desktop: its list starts at screen column 18, row 9.
  TEvent wheel;
  wheel.what = evMouseWheel;
  wheel.mouse.where = {20, 10};
  wheel.mouse.wheel = 1;
  src.push(wheel);
  // One wheel step moves the focus three items, from 0 to 3.
  src.then([&] { EXPECT_EQ(d->fileList->focused, 3); });
  src.click({19, 10});
  // Row 10 is one below the list's first row, so it holds item 1, test.lsp.
  src.click({19, 10}, true);
  EXPECT_EQ(app.desktop->execView(d), cmFileOpen);
  EXPECT_EQ(d->getFileName(), (root / "test.lsp").string());
  delete d;
}

}  // namespace

namespace {

TEST_F(FileDialogTest, AWildcardWithADirectoryListsThatDirectory) {
  auto* d = new TFileDialog("sub/*.LSP", "Открыть файл", "~И~мя", fdOpenButton, 100);
  // The constructor splits the argument: the directory part is entered and just the mask stays in
  // the input line.
  EXPECT_EQ(d->directory(), (root / "sub").string());
  EXPECT_EQ(d->fileName->getData(), "*.LSP");
  EXPECT_EQ(names(d), std::vector<std::string>({"inner.lsp", "../"}));
  delete d;
}

}  // namespace

namespace {

TEST_F(FileDialogTest, ChangeReRootsTheTreeAndRevertGoesBack) {
  auto* d = new TChDirDialog(cdNormal, 101);
  std::string sub = (root / "sub").string();
  src.key(kbTab);   // to the tree, on the current directory
  src.key(kbDown);  // its first subdirectory
  src.then([&] { EXPECT_EQ(d->dirInput->getData(), sub); });
  src.text(U"с");  // "~С~мена": a plain hot letter, since the tree takes no letters
  src.then([&] {
    // The focused row must end in "sub", whose three bytes start at size - 3; a row without it
    // gives npos and fails.
    EXPECT_EQ(d->dirList->getText(d->dirList->focused).find("sub"),
              d->dirList->getText(d->dirList->focused).size() - 3);
    EXPECT_EQ(d->dirInput->getData(), sub);
  });
  src.text(U"в");  // "~В~озврат"
  src.then([&] { EXPECT_EQ(d->dirInput->getData(), root.string()); });
  src.key(kbEsc);
  EXPECT_EQ(app.desktop->execView(d), cmCancel);
  EXPECT_EQ(fs::current_path(), root);  // Cancel changes nothing
  delete d;
}

}  // namespace
