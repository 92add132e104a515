// The Windows implementations of the platform seams, run under Wine.
#include "support/platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "mapped_file.h"
#include "text/terminal.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory under the temporary directory and removes it afterwards; names
// go in and come out as UTF-8 bytes in std::string, the form the platform functions take.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel test processes and successive tests from
    // sharing a directory.
    dir_ = fs::temp_directory_path() /
           ("lorix-platform-" + std::to_string(::GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A file under the test's directory, its name given in UTF-8.
  std::string write(const std::string& utf8Name, const std::string& bytes) {
    // Building the path from a char8_t string makes it read the bytes as UTF-8 rather than in the
    // narrow code page.
    fs::path p = dir_ / fs::path(std::u8string(utf8Name.begin(), utf8Name.end()));
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
  }
  std::string dir() const {
    auto s = dir_.u8string();
    return std::string(s.begin(), s.end());
  }
  fs::path dir_;
};

TEST_F(PlatformTest, MapsARegularFileWithANonAsciiName) {
  // The length 8 is given so that the embedded NUL byte stays part of the content.
  std::string path = write("r\xc3\xa9sum\xc3\xa9-\xe2\x82\xac.exe", std::string("MZ\0bytes", 8));
  auto m = MappedFile::open(path);
  ASSERT_TRUE(m.has_value()) << m.error().text();
  std::string got(reinterpret_cast<const char*>(m->bytes().data()), m->bytes().size());
  EXPECT_EQ(got, std::string("MZ\0bytes", 8));
  auto empty = MappedFile::open(write("empty", ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->bytes().size(), 0u);
}

TEST_F(PlatformTest, MappingRefusesWhatIsNoRegularFile) {
  auto d = MappedFile::open(dir());
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().text(), "is a directory");
  // NUL names the null device, which exists but is no regular file.
  auto con = MappedFile::open("NUL");
  ASSERT_FALSE(con.has_value());
  EXPECT_EQ(con.error().text(), "not a regular file");
  auto missing = MappedFile::open(dir() + "\\missing.exe");
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().text().empty());
  // The 0xFF byte follows the directory and one backslash, so its zero-based offset is
  // dir().size() + 1; a 20-byte directory puts it at byte 21.
  auto badName = MappedFile::open(dir() + "\\\xff.exe");
  ASSERT_FALSE(badName.has_value());
  EXPECT_EQ(badName.error().text(),
            "path is not valid UTF-8: invalid UTF-8 at byte " + std::to_string(dir().size() + 1));
}

TEST_F(PlatformTest, InputFileReadsAFileAndRefusesDevicesAndDirectories) {
  std::string path = write("README.md", "# hi\n");
  auto f = platform::InputFile::open(path);
  ASSERT_TRUE(f.has_value()) << f.error().text();
  EXPECT_EQ(f->stat().value().size, 5u);
  EXPECT_EQ(f->stat().value().kind, platform::InputFile::Kind::regular);
  char buf[16];
  EXPECT_EQ(f->read(buf, sizeof buf).value(), 5u);
  EXPECT_EQ(std::string(buf, 5), "# hi\n");
  // A second read after all 5 bytes returns 0, the end of the file.
  EXPECT_EQ(f->read(buf, sizeof buf).value(), 0u);
  EXPECT_FALSE(platform::InputFile::open(dir()).has_value());
  auto nul = platform::InputFile::open("NUL");
  ASSERT_FALSE(nul.has_value());
  EXPECT_EQ(nul.error().text(), "not a regular file");
}

TEST_F(PlatformTest, FileKindsFollowWindowsRules) {
  // Whether a file runs is a matter of its extension, not of permission bits.
  EXPECT_EQ(platform::fileKind(write("tool.txt", "x")), platform::FileKind::executable);
  EXPECT_EQ(platform::fileKind(dir()), platform::FileKind::directory);
  EXPECT_EQ(platform::fileKind(dir() + "\\none"), platform::FileKind::missing);
}

TEST_F(PlatformTest, EnvironmentAndWorkingDirectoryAreUtf8) {
  ::SetEnvironmentVariableW(L"LORIX_TEST_VALUE", L"G:\\go\u00e9;x");
  // The é set as UTF-16 comes back as its two UTF-8 bytes C3 A9.
  EXPECT_EQ(platform::getEnv("LORIX_TEST_VALUE"), "G:\\go\xc3\xa9;x");
  ::SetEnvironmentVariableW(L"LORIX_TEST_VALUE", L"");
  EXPECT_EQ(platform::getEnv("LORIX_TEST_VALUE"), "");
  ::SetEnvironmentVariableW(L"LORIX_TEST_VALUE", nullptr);
  // An empty value and an unset variable differ, "" against nullopt, and an unset variable also
  // passes checkEnvironment.
  EXPECT_EQ(platform::getEnv("LORIX_TEST_VALUE"), std::nullopt);
  EXPECT_FALSE(platform::checkEnvironment({"LORIX_TEST_VALUE"}).has_value());

  // A lone low surrogate at index 1 cannot be converted: getEnv gives nullopt, and
  // checkEnvironment, given the valid PATH first, reports this variable with the surrogate's
  // position in UTF-16 units.
  wchar_t bad[] = {L'a', wchar_t(0xDC01), 0};
  ::SetEnvironmentVariableW(L"LORIX_TEST_VALUE", bad);
  EXPECT_EQ(platform::getEnv("LORIX_TEST_VALUE"), std::nullopt);
  auto err = platform::checkEnvironment({"PATH", "LORIX_TEST_VALUE"});
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->text(),
            "environment variable LORIX_TEST_VALUE is not valid UTF-16: unpaired surrogate "
            "U+DC01 at position 1");
  ::SetEnvironmentVariableW(L"LORIX_TEST_VALUE", nullptr);

  auto cwd = platform::workingDirectory();
  ASSERT_TRUE(cwd.has_value());
  // The UTF-8 result is turned back into a path to compare it with the standard library's view of
  // the working directory.
  EXPECT_EQ(fs::path(std::u8string(cwd->begin(), cwd->end())), fs::current_path());
}

TEST(ConsoleTest, NoConsoleMeansTheFallbackWidth) {
  // Under CTest standard output is a pipe.
  EXPECT_EQ(text::terminalWidth(1, 80), 80u);
  // Descriptor -1 names no open file, so the width falls back too.
  EXPECT_EQ(text::terminalWidth(-1, 72), 72u);
}

}  // namespace
}  // namespace lorix
