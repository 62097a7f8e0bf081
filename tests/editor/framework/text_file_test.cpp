// Loading and saving files on a real file system: bytes round-trip exactly, the backup, links,
// permissions, and a save that fails at any step leaving the file and its backup as they were.
#include "text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary directory and small helpers to write, read, list and save
// files there. A typical test puts files in place, saves over them and then checks the status, the
// contents and the complete directory listing, which also reveals a temporary file left behind.
// Saves can be given a fault function that is asked about each step and answers true to make that
// step fail.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's in place, so pattern itself becomes the
    // directory's path.
    std::string pattern = (fs::temp_directory_path() / "text_file_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Binary mode here and in read keeps line ends as they are, so a difference can only come from
  // the code under test.
  static void write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static TSaveStatus save(const std::string& p, const std::string& bytes, bool backup = true,
                          const TSaveFault& fault = nullptr) {
    // The saver takes the text in two pieces, so each save also tests joining them: "first" goes
    // as "fi" and "rst", and "x" as an empty piece and "x".
    return save_file_bytes(p, bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2),
                           backup, fault);
  }

  std::string dir_;
};

TEST_F(TextFileTest, EveryByteValueAndLineEndRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Mixed line ends and a last line without one would show up any normalising on load or save.
  bytes += "line\r\nline\nlast line without an end";
  write(path("all.lsp"), bytes);
  TLoadResult loaded = load_file_bytes(path("all.lsp"));
  ASSERT_EQ(loaded.status, TLoadStatus::ok);
  EXPECT_EQ(std::string(loaded.bytes.begin(), loaded.bytes.end()), bytes);
  ASSERT_EQ(save(path("copy.lsp"), bytes), TSaveStatus::ok);
  EXPECT_EQ(read(path("copy.lsp")), bytes);
}

TEST_F(TextFileTest, MissingFileAndDirectoryAreToldApart) {
  EXPECT_EQ(load_file_bytes(path("nothing.lsp")).status, TLoadStatus::missing);
  fs::create_directory(path("sub"));
  EXPECT_EQ(load_file_bytes(path("sub")).status, TLoadStatus::error);
  fs::create_symlink(path("gone.lsp"), path("dangling.lsp"));
  // A link to nothing counts as missing, not as an error.
  EXPECT_EQ(load_file_bytes(path("dangling.lsp")).status, TLoadStatus::missing);
}

TEST(BackupName, ReplacesTheExtensionOfTheName) {
  // Only the last dot of the last name counts: the one in "/a.b/test" belongs to the directory,
  // and the leading one in ".profile" starts no extension. A .BAK name maps to itself.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/test.lsp", "/a/test.BAK"},     {"test.lsp", "test.BAK"},
      {"/a.b/test", "/a.b/test.BAK"},     {"/a/x.tar.gz", "/a/x.tar.BAK"},
      {"/a/.profile", "/a/.profile.BAK"}, {"/a/test.BAK", "/a/test.BAK"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(backup_name(in), out) << in;
}

TEST_F(TextFileTest, SavingTwiceKeepsTheFirstSavedVersionAsBackup) {
  write(path("test.lsp"), "original");
  ASSERT_EQ(save(path("test.lsp"), "first"), TSaveStatus::ok);
  ASSERT_EQ(save(path("test.lsp"), "second"), TSaveStatus::ok);
  EXPECT_EQ(read(path("test.lsp")), "second");
  // The first save left "original" here; the second replaced it with "first".
  EXPECT_EQ(read(path("test.BAK")), "first");
  EXPECT_EQ(entries(), (std::vector<std::string>{"test.BAK", "test.lsp"}));
}

TEST_F(TextFileTest, NoBackupForANewFileForTheBackupNameOrWhenSwitchedOff) {
  ASSERT_EQ(save(path("new.lsp"), "x"), TSaveStatus::ok);
  write(path("old.BAK"), "old");
  // The backup name equals the file's own name, so no second file can hold the old text.
  ASSERT_EQ(save(path("old.BAK"), "new"), TSaveStatus::ok);
  write(path("plain.lsp"), "old");
  ASSERT_EQ(save(path("plain.lsp"), "new", false), TSaveStatus::ok);
  EXPECT_EQ(entries(), (std::vector<std::string>{"new.lsp", "old.BAK", "plain.lsp"}));
  EXPECT_EQ(read(path("old.BAK")), "new");
}

TEST_F(TextFileTest, PermissionsAreKeptAndLinksWrittenThrough) {
  write(path("real.lsp"), "old");
  chmod(path("real.lsp").c_str(), 0640);
  // The relative target is resolved from the link's directory, not from the working directory.
  fs::create_symlink("real.lsp", path("link.lsp"));
  ASSERT_EQ(save(path("link.lsp"), "new"), TSaveStatus::ok);
  EXPECT_TRUE(fs::is_symlink(path("link.lsp")));
  EXPECT_EQ(read(path("real.lsp")), "new");
  // The backup is named after the link's target, so it is real.BAK and not link.BAK.
  EXPECT_EQ(read(path("real.BAK")), "old");
  struct stat st;
  ASSERT_EQ(stat(path("real.lsp").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, AFailureAtAnyStepLeavesFileAndBackupAsTheyWere) {
  // Pairs each failing step with its status: making the temporary file or setting its mode is a
  // create error, the later steps are write errors.
  const std::pair<TSaveStep, TSaveStatus> steps[] = {
      {TSaveStep::create_temp, TSaveStatus::create_error},
      {TSaveStep::set_mode, TSaveStatus::create_error},
      {TSaveStep::write, TSaveStatus::write_error},
      {TSaveStep::flush, TSaveStatus::write_error},
      {TSaveStep::close, TSaveStatus::write_error},
      {TSaveStep::replace, TSaveStatus::write_error},
      {TSaveStep::rename_backup, TSaveStatus::write_error},
  };
  for (auto [step, status] : steps) {
    // Both files are written anew each round, so one step's result can't hide another's.
    write(path("t.lsp"), "current");
    write(path("t.BAK"), "older");
    // The init capture makes a copy under the same name; C++17 doesn't allow capturing a
    // structured binding directly.
    TSaveFault fault = [step = step](TSaveStep s) { return s == step; };
    EXPECT_EQ(save(path("t.lsp"), "changed", true, fault), status) << static_cast<int>(step);
    EXPECT_EQ(read(path("t.lsp")), "current") << static_cast<int>(step);
    EXPECT_EQ(read(path("t.BAK")), "older") << static_cast<int>(step);
    EXPECT_EQ(entries(), (std::vector<std::string>{"t.BAK", "t.lsp"})) << static_cast<int>(step);
  }
}

TEST_F(TextFileTest, WithoutHardLinksTheBackupIsACopyAndItsFailureIsSafeToo) {
  write(path("t.lsp"), "current");
  write(path("t.BAK"), "older");
  // With only the link failing, the save falls back to a copy and still succeeds.
  auto no_links = [](TSaveStep s) { return s == TSaveStep::link_backup; };
  ASSERT_EQ(save(path("t.lsp"), "changed", true, no_links), TSaveStatus::ok);
  EXPECT_EQ(read(path("t.lsp")), "changed");
  EXPECT_EQ(read(path("t.BAK")), "current");
  // With link and copy both failing there is no way to keep the old text, so the save must give up
  // before touching the file. The backup still holds "current" from the save above.
  auto nothing = [](TSaveStep s) {
    return s == TSaveStep::link_backup || s == TSaveStep::copy_backup;
  };
  EXPECT_EQ(save(path("t.lsp"), "again", true, nothing), TSaveStatus::write_error);
  EXPECT_EQ(read(path("t.lsp")), "changed");
  EXPECT_EQ(read(path("t.BAK")), "current");
  EXPECT_EQ(entries(), (std::vector<std::string>{"t.BAK", "t.lsp"}));
}

TEST_F(TextFileTest, ARealCreateFailureReportsCreateError) {
  EXPECT_EQ(save(path("no/such/dir.lsp"), "x"), TSaveStatus::create_error);
  fs::create_directory(path("d.lsp"));
  // A directory in the file's place is reported like a missing parent directory.
  EXPECT_EQ(save(path("d.lsp"), "x"), TSaveStatus::create_error);
}

}  // namespace
