/*
 * Checks the host file layer's Windows-style behaviour on a POSIX system: wildcard matching, name
 * order, conversion between wide and native paths, listings with attributes, copies, renames and
 * folders. The name and path tests call the free functions directly. The TEST_F cases use the
 * TempFolderTest fixture, whose root_ folder and Write, Read and Path helpers give each test its
 * own files. Some cases set up state with std::filesystem or utimes, so the layer's answers can be
 * compared with what the system itself did. ScopedFault makes a save fail, which reaches the error
 * paths.
 */
#include "host/system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/system/fault.h"
#include "host/system/tests/temp_folder_fixture.h"

namespace host {
namespace {

using FilesTest = host::testing::TempFolderTest;

// Keeps only the names, in listing order, so a whole ListFolder result can be compared with one
// expected vector.
std::vector<std::wstring> Names(const std::vector<FileInfo>& entries) {
  std::vector<std::wstring> names;
  for (const FileInfo& e : entries) names.push_back(e.name);
  return names;
}

TEST(Wildcard, WindowsRules) {
  struct Case {
    const wchar_t* name;
    const wchar_t* wildcard;
    bool matches;
  };
  // Each row checks one rule. Matching ignores case, and "*.*" also matches names with no dot. A
  // trailing dot matches only a name with no extension, "?" needs exactly one character, the
  // extension is not matched as a prefix, and an empty wildcard matches nothing.
  const Case cases[] = {
      {L"a.gml", L"*.gml", true},       {L"A.GML", L"*.gml", true},
      {L"a.gml.gz", L"*.gml", false},   {L"a.gz", L"*.gz", true},
      {L"README", L"*.*", true},        {L".", L"*.*", true},
      {L"..", L"*", true},              {L"README", L"READ*.*", true},
      {L"README", L"README.", true},    {L"a.b", L"a.", false},
      {L"ab1.tmp", L"ab?.tmp", true},   {L"ab.tmp", L"ab?.tmp", false},
      {L"x.jpg", L"*.jpg", true},       {L"x.jpeg", L"*.jpg", false},
      {L"\xE9t\xE9.txt", L"\xC9T\xC9.TXT", true},  // Latin-1 letters fold too
      {L"aXbXc", L"a*b*c", true},       {L"aXbX", L"a*b*c", false},
      {L"file.gml", L"file.gml", true}, {L"file.gml", L"", false},
  };
  for (const Case& c : cases) {
    // The trace names the failing row, since a failure inside the loop would otherwise point only
    // at the EXPECT line.
    SCOPED_TRACE(::testing::Message() << "name " << c.name << " wildcard " << c.wildcard);
    EXPECT_EQ(MatchesWildcard(c.name, c.wildcard), c.matches);
  }
}

TEST(FileNames, OrderIgnoresCaseAndIsTotal) {
  // The expected order compares names as if upper-cased: 'Z' sorts before '_', so "aZ" precedes
  // "a_x". Names that are equal but for case are then ordered by their raw units, so "B" precedes
  // "b" and std::sort gets a strict order.
  std::vector<std::wstring> names = {L"b", L"(old)", L"..", L"B", L"a_x", L"A", L"aZ", L"."};
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NameLess(a, b); });
  // '(' sorts before '.', so "(old)" comes before the parent entry.
  const std::vector<std::wstring> expected = {L"(old)", L".", L"..", L"A", L"aZ", L"a_x", L"B", L"b"};
  EXPECT_EQ(names, expected);
}

TEST(FileNames, NativePathsAreUtf8AndEveryLinuxNameComesBack) {
  using namespace std::string_view_literals;
  // Backslashes become slashes in the native form, and the drive prefix stays as plain text.
  EXPECT_EQ(NativePath(L"C:\\data\\a.gml"), std::optional<std::string>("C:/data/a.gml"));
  struct Case {
    std::wstring_view wide;
    std::string_view native;
  };
  // Each pair is checked both ways, so WidePath must undo NativePath exactly, even for byte
  // strings that are not valid UTF-8.
  const Case round_trips[] = {
      {L"/x/pl\xE4n.dxf", "/x/pl\xC3\xA4n.dxf"},
      {L"\x5C42/a.dxf", "\xE5\xB1\x82/a.dxf"},
      {L"/x/\x20AC", "/x/\xE2\x82\xAC"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      // Bytes that are not UTF-8 keep their own units and go back unchanged.
      {L"/x/s\xDCE4.dxf", "/x/s\xE4.dxf"},
      {L"\xDCC3(", "\xC3("},
      {L"\xDCED\xDCA0\xDC80", "\xED\xA0\x80"},  // an encoded surrogate is no UTF-8
  };
  for (const Case& c : round_trips) {
    SCOPED_TRACE(std::string(c.native));
    EXPECT_EQ(NativePath(c.wide), std::optional<std::string>(c.native));
    EXPECT_EQ(WidePath(c.native), c.wide);
  }
  // The sv literal keeps the embedded null inside the view. A path with a null cannot reach a
  // system call, so NativePath answers nothing rather than cutting the path short.
  EXPECT_FALSE(NativePath(L"/x\0y"sv).has_value());
}

TEST(FileNames, AbsolutePathsDropDotSteps) {
  // If the current folder is unknown, the "?" fallback makes the relative-path checks below fail
  // instead of passing by accident.
  const std::wstring here = CurrentFolder().value_or(L"?");
  // Dot steps, doubled separators and a trailing separator are removed, and ".." at the root stays
  // at the root.
  EXPECT_EQ(AbsolutePath(L"/a/./b/../c//d/"), L"/a/c/d");
  EXPECT_EQ(AbsolutePath(L"/.."), L"/");
  EXPECT_EQ(AbsolutePath(L"\\a\\b"), L"/a/b");
  // A relative name is joined to the current folder. When that folder is "/", the empty prefix
  // avoids a doubled separator.
  EXPECT_EQ(AbsolutePath(L"x.dxf"), (here == L"/" ? L"" : here) + L"/x.dxf");
  EXPECT_EQ(AbsolutePath(L"."), here);
}

TEST_F(FilesTest, SameFileFollowsLinksAndOtherSpellings) {
  Write("a.txt", "x");
  Write("b.txt", "x");
  std::filesystem::create_directory(root_ + "/Sub");
  std::filesystem::create_symlink(root_ + "/a.txt", root_ + "/link.txt");
  EXPECT_TRUE(SameFile(Path("a.txt"), Path("a.txt")));
  EXPECT_TRUE(SameFile(Path("a.txt"), Path("link.txt")));
  // A trailing slash, or a step out and back in, still names the same folder.
  EXPECT_TRUE(SameFile(Path("Sub/"), Path("Sub/../Sub")));
  EXPECT_FALSE(SameFile(Path("a.txt"), Path("b.txt")));  // equal contents, two files
  EXPECT_FALSE(SameFile(Path("a.txt"), Path("missing.txt")));
  // A missing path matches nothing, not even itself, so both paths must exist for SameFile to
  // answer true.
  EXPECT_FALSE(SameFile(Path("missing.txt"), Path("missing.txt")));
}

TEST_F(FilesTest, ListingIsSortedWithWindowsAttributes) {
  Write("b.gml", "12345");
  Write("A.gml", "");
  Write(".hidden", "x");
  Write("locked.txt", "x");
  ASSERT_TRUE(SetReadOnly(Path("locked.txt"), true));
  std::filesystem::create_directory(root_ + "/Sub");

  // The "*.*" pattern lists the dot entries and the hidden file. The order follows NameLess, not
  // creation order, so "Sub" comes after "locked.txt".
  std::vector<FileInfo> all = ListFolder(Path() + L"/*.*");
  EXPECT_EQ(Names(all), (std::vector<std::wstring>{L".", L"..", L".hidden", L"A.gml", L"b.gml",
                                                   L"locked.txt", L"Sub"}));
  // Gives a default FileInfo for a name that is not listed, so a missing entry fails the checks
  // below instead of reading past the vector.
  auto find = [&](const std::wstring& name) {
    for (const FileInfo& e : all)
      if (e.name == name) return e;
    return FileInfo{};
  };
  // A leading dot maps to the hidden attribute but ".." is not hidden, a plain file gets
  // kAttributeNormal alone, and no entry gets the system attribute.
  EXPECT_EQ(find(L".").attributes, kAttributeDirectory);
  EXPECT_EQ(find(L"..").attributes & kAttributeHidden, 0u);
  EXPECT_EQ(find(L".hidden").attributes, kAttributeHidden);
  EXPECT_EQ(find(L"A.gml").attributes, kAttributeNormal);
  EXPECT_EQ(find(L"b.gml").size, 5u);
  EXPECT_EQ(find(L"locked.txt").attributes, kAttributeReadOnly);
  EXPECT_EQ(find(L"Sub").attributes, kAttributeDirectory);
  for (const FileInfo& e : all) EXPECT_EQ(e.attributes & kAttributeSystem, 0u);

  // The pattern's case is ignored, so "*.GML" finds both ".gml" files.
  EXPECT_EQ(Names(ListFolder(Path() + L"/*.GML")), (std::vector<std::wstring>{L"A.gml", L"b.gml"}));
  // The Windows separator works as well, and a plain name finds that entry.
  EXPECT_EQ(Names(ListFolder(Path() + L"\\sub")), (std::vector<std::wstring>{L"Sub"}));
  // A missing folder lists nothing, and so does a pattern with nothing after the separator.
  EXPECT_TRUE(ListFolder(Path() + L"/missing/*.*").empty());
  EXPECT_TRUE(ListFolder(Path() + L"/").empty());
}

TEST_F(FilesTest, RootHasNoDotEntries) {
  // The file system root has no parent, so its listing must not hold "." or ".." entries.
  for (const FileInfo& e : ListFolder(L"/*.*")) {
    EXPECT_NE(e.name, L".");
    EXPECT_NE(e.name, L"..");
  }
}

TEST_F(FilesTest, TimesComeFromTheFile) {
  Write("t.txt", "x");
  // utimes takes the access time first, then the write time. The 500000 microseconds equal the
  // 500000000 nanoseconds used to build the expected write time.
  const struct timeval times[2] = {{1000000000, 0}, {1200000000, 500000}};
  ASSERT_EQ(utimes((root_ + "/t.txt").c_str(), times), 0);
  std::optional<FileInfo> info = GetFileInfo(Path("t.txt"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->last_write_time, UnixTimeToFileTime(1200000000, 500000000));
  EXPECT_EQ(info->last_access_time, UnixTimeToFileTime(1000000000));
  // The birth time where the file system keeps one, else the write time.
  EXPECT_GT(info->creation_time, 0);
  // The name is only the last component, not the path given.
  EXPECT_EQ(info->name, L"t.txt");
}

TEST_F(FilesTest, CopyKeepsTimesAndHonoursOverwriteAndReadOnly) {
  Write("src.mnu", "menu");
  // Both times are set to one old value, so a copy that took the current time would fail the
  // comparison below.
  const struct timeval times[2] = {{1100000000, 0}, {1100000000, 0}};
  ASSERT_EQ(utimes((root_ + "/src.mnu").c_str(), times), 0);

  ASSERT_TRUE(CopyFile(Path("src.mnu"), Path("dst.mnu"), false));
  EXPECT_EQ(Read("dst.mnu"), "menu");
  EXPECT_EQ(GetFileInfo(Path("dst.mnu"))->last_write_time, GetFileInfo(Path("src.mnu"))->last_write_time);

  Write("src.mnu", "new menu");
  // With overwrite false, an existing target is refused and keeps its old contents.
  EXPECT_FALSE(CopyFile(Path("src.mnu"), Path("dst.mnu"), false));
  EXPECT_EQ(Read("dst.mnu"), "menu");
  ASSERT_TRUE(SetReadOnly(Path("dst.mnu"), true));
  EXPECT_FALSE(CopyFile(Path("src.mnu"), Path("dst.mnu"), true));  // as on Windows
  ASSERT_TRUE(SetReadOnly(Path("dst.mnu"), false));
  EXPECT_TRUE(CopyFile(Path("src.mnu"), Path("dst.mnu"), true));
  EXPECT_EQ(Read("dst.mnu"), "new menu");

  // A read-only source gives a read-only copy.
  ASSERT_TRUE(SetReadOnly(Path("src.mnu"), true));
  ASSERT_TRUE(CopyFile(Path("src.mnu"), Path("ro.mnu"), false));
  EXPECT_EQ(GetFileInfo(Path("ro.mnu"))->attributes, kAttributeReadOnly);

  EXPECT_FALSE(CopyFile(Path("missing"), Path("never"), true));
  // A failed copy must not create the target.
  EXPECT_FALSE(PathExists(Path("never")));
  // No temporary file is left behind.
  EXPECT_EQ(Names(ListFolder(Path() + L"/*")),
            (std::vector<std::wstring>{L".", L"..", L"dst.mnu", L"ro.mnu", L"src.mnu"}));
}

// A failed copy or folder says why, in the system's words where a system
// call failed.
TEST_F(FilesTest, FailedCopiesAndFoldersSayWhy) {
  Write("src", "text");
  Write("dst", "old");
  Write("ro", "mine");
  ASSERT_TRUE(SetReadOnly(Path("ro"), true));
  ASSERT_TRUE(CreateFolders(Path("folder")));
  // Each reason is checked exactly. Failed system calls give strerror of their errno, with a
  // prefix naming the step where one applies. Refusals made by the copy itself use fixed phrases.
  struct Case {
    const char* what;
    std::wstring from, to;
    bool overwrite;
    std::string reason;
  } cases[] = {
      {"no source", Path("missing"), Path("new"), true, std::string("the source cannot be read: ") + std::strerror(ENOENT)},
      {"a folder as the source", Path("folder"), Path("new"), true, "the source is a folder"},
      {"a target that must not be overwritten", Path("src"), Path("dst"), false, std::strerror(EEXIST)},
      {"a folder as the target", Path("src"), Path("folder"), true, "it is a folder"},
      {"a read-only target", Path("src"), Path("ro"), true, "the file is read-only"},
      {"a target folder that does not exist", Path("src"), Path("none/new"), true,
       std::string("cannot create a temporary file: ") + std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    EXPECT_FALSE(CopyFile(c.from, c.to, c.overwrite, &reason));
    EXPECT_EQ(reason, c.reason);
  }
  {
    SCOPED_TRACE("a full disk");
    // The fault makes a save fail with ENOSPC, as a full disk would. The reason must be the bare
    // system text, and the target must keep its old contents.
    ScopedFault full(FaultPoint::SaveFile, 0, 1, ENOSPC);
    std::string reason;
    EXPECT_FALSE(CopyFile(Path("src"), Path("dst"), true, &reason));
    EXPECT_EQ(reason, std::strerror(ENOSPC));
    EXPECT_EQ(Read("dst"), "old");
  }

  std::string reason;
  // A plain file in the way gives EEXIST. A missing parent gives ENOENT, since CreateFolder makes
  // one level only.
  EXPECT_EQ(CreateFolder(Path("src"), &reason), CreateFolderResult::kFailed);
  EXPECT_EQ(reason, std::strerror(EEXIST));
  EXPECT_EQ(CreateFolder(Path("none/below"), &reason), CreateFolderResult::kFailed);
  EXPECT_EQ(reason, std::strerror(ENOENT));
}

TEST_F(FilesTest, RemoveRenameAndReplace) {
  Write("a", "A");
  Write("b", "B");
  EXPECT_FALSE(RenameFile(Path("a"), Path("b")));  // the target exists
  EXPECT_EQ(Read("b"), "B");
  EXPECT_TRUE(RenameFile(Path("a"), Path("c")));
  // ReplaceFile moves the first file over an existing second one, so "c" is gone afterward and "b"
  // holds its contents.
  EXPECT_TRUE(ReplaceFile(Path("c"), Path("b")));
  EXPECT_EQ(Read("b"), "A");
  EXPECT_FALSE(PathExists(Path("c")));

  ASSERT_TRUE(SetReadOnly(Path("b"), true));
  EXPECT_FALSE(RemoveFile(Path("b")));  // read-only files are kept, as on Windows
  ASSERT_TRUE(SetReadOnly(Path("b"), false));
  EXPECT_TRUE(RemoveFile(Path("b")));
  // Removing a file that is already gone fails.
  EXPECT_FALSE(RemoveFile(Path("b")));
}

TEST_F(FilesTest, Folders) {
  // kExists is kept apart from kFailed: a folder already there is not an error, while a missing
  // parent or a file in the way is.
  EXPECT_EQ(CreateFolder(Path("one")), CreateFolderResult::kCreated);
  EXPECT_EQ(CreateFolder(Path("one")), CreateFolderResult::kExists);
  EXPECT_EQ(CreateFolder(Path("x/y")), CreateFolderResult::kFailed);  // no parent
  Write("file", "");
  EXPECT_EQ(CreateFolder(Path("file")), CreateFolderResult::kFailed);
  // CreateFolders makes every missing level and accepts a trailing separator, but it fails when a
  // step is a file.
  EXPECT_TRUE(CreateFolders(Path("one/two/three/")));
  EXPECT_TRUE(IsDirectory(Path("one/two/three")));
  EXPECT_FALSE(CreateFolders(Path("file/below")));
  EXPECT_FALSE(IsDirectory(Path("file")));
  EXPECT_TRUE(RemoveFolder(Path("one/two/three")));

  std::optional<std::wstring> before = CurrentFolder();
  ASSERT_TRUE(before);
  // The current folder belongs to the whole process, so it is restored below. A relative
  // ListFolder pattern reads from it meanwhile.
  ASSERT_TRUE(SetCurrentFolder(Path("one")));
  EXPECT_EQ(*CurrentFolder(), Path("one"));
  EXPECT_EQ(Names(ListFolder(L"*.*")), (std::vector<std::wstring>{L".", L"..", L"two"}));
  EXPECT_TRUE(SetCurrentFolder(*before));
  EXPECT_FALSE(SetCurrentFolder(Path("missing")));
}

TEST_F(FilesTest, FindPathIgnoringCase) {
  std::filesystem::create_directories(root_ + "/Support/Sub");
  Write("Support/Sub/LWH_GML.ini", "x");
  // Each component is matched ignoring case, and the answer uses the spellings on disk.
  // Backslashes become slashes, and dot steps stay as written while the names around them are
  // respelled.
  EXPECT_EQ(FindPathIgnoringCase(Path("support/SUB/lwh_gml.INI")), Path("Support/Sub/LWH_GML.ini"));
  EXPECT_EQ(FindPathIgnoringCase(Path("Support\\Sub\\LWH_GML.ini")), Path("Support/Sub/LWH_GML.ini"));
  EXPECT_EQ(FindPathIgnoringCase(Path("support/./sub/../Sub/lwh_gml.ini")),
            Path("Support/./Sub/../Sub/LWH_GML.ini"));
  // A last component with no match in any case answers nothing.
  EXPECT_FALSE(FindPathIgnoringCase(Path("support/missing.ini")));
  // An exact spelling wins over another that differs in case.
  Write("Support/Sub/lwh_gml.ini", "y");
  EXPECT_EQ(FindPathIgnoringCase(Path("support/sub/lwh_gml.ini")), Path("Support/Sub/lwh_gml.ini"));
}

TEST_F(FilesTest, LargeFileSizesAreNotCut) {
  Write("big", "");
  std::filesystem::resize_file(root_ + "/big", 5ull << 30);  // sparse, 5 GB
  // 5 << 30 does not fit in 32 bits, so the size must come through whole as a 64-bit value.
  EXPECT_EQ(GetFileInfo(Path("big"))->size, 5ull << 30);
}

TEST_F(FilesTest, Volumes) {
  // Path() names the test's own folder, which exists. A missing path gives no space figures and
  // kNoRootFolder.
  std::optional<VolumeSpace> space = GetVolumeSpace(Path());
  ASSERT_TRUE(space);
  EXPECT_GT(space->total, 0u);
  EXPECT_LE(space->free_to_caller, space->total);
  EXPECT_NE(GetDriveType(Path()), DriveType::kNoRootFolder);
  EXPECT_EQ(GetDriveType(Path("missing")), DriveType::kNoRootFolder);
  EXPECT_FALSE(GetVolumeSpace(Path("missing")));
}

}  // namespace
}  // namespace host
