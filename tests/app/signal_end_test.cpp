// The window program `impvnd` as a process, ended by a signal while its
// company dialog is open: a log-off, a shutdown and `kill` send these, and the
// program must close the dialog and end with 128 + the signal's number.
//
// Runs on an X server of its own (Xvfb), so that the dialog is a real window
// whose appearance can be seen from outside (xwininfo); skipped where either
// is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/text.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server for one test: Xvfb names its display on standard output once
// it accepts clients.
class XServer {
 public:
  XServer() {
    test_support::ProcessOptions options;
    options.pipes = true;
    options.limit_seconds = 600;
    server_ = std::make_unique<test_support::Process>(
        "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        options);
    for (char c = server_->Receive(); c != 0 && c != '\n'; c = server_->Receive()) number_ += c;
  }
  ~XServer() { server_->Kill(); }
  bool ready() const { return !number_.empty(); }
  std::string display() const { return ":" + number_; }

 private:
  std::unique_ptr<test_support::Process> server_;
  std::string number_;
};

// True when a window titled `title` exists on `display`; waits for it up to
// `limit` (polling the server's window tree).
bool WaitForWindow(const std::string& display, const std::string& title, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  const std::string wanted = "\"" + title + "\"";
  while (std::chrono::steady_clock::now() < until) {
    FILE* tree = ::popen(("xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t n; tree != nullptr && (n = fread(buffer, 1, sizeof buffer, tree)) > 0;) text.append(buffer, n);
    if (tree != nullptr) ::pclose(tree);
    if (text.find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // between two looks, not a wait for an event
  }
  return false;
}

class SignalEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb") || !OnPath("xwininfo")) GTEST_SKIP() << "needs Xvfb and xwininfo";
    root_ = fs::temp_directory_path() / ("impvnd-signal-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"install", "co", "appdata", "temp"}) fs::create_directories(root_ / folder);
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    std::ofstream(root_ / "install" / "USERDRV.INI", std::ios::binary)
        << platform::Utf8ToCp874("บริษัททดสอบ จำกัด;") << (root_ / "co").string() << "\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Starts impvnd on `display` in the installation folder.
  std::unique_ptr<test_support::Process> StartProgram(const std::string& display) {
    test_support::ProcessOptions options;
    options.directory = (root_ / "install").string();
    options.err_file = (root_ / "stderr.txt").string();
    options.limit_seconds = 300;
    options.environment = {{"DISPLAY", display},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"APPDATA", (root_ / "appdata").string()},
                           {"TEMP", (root_ / "temp").string()}};
    return std::make_unique<test_support::Process>(IMPVND_BIN_DIR "/impvnd", std::vector<std::string>{}, options);
  }

  fs::path root_;
};

// SIGTERM, SIGHUP and SIGINT with the company dialog open: the dialog closes
// and the program ends with 128 + the signal's number (before, the first two
// were ignored until the dialog was closed by hand).
TEST_F(SignalEndTest, EachSignalEndsTheProgramWithTheCompanyDialogOpen) {
  XServer server;
  ASSERT_TRUE(server.ready());
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    auto program = StartProgram(server.display());
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(WaitForWindow(server.display(), "Select Directory", std::chrono::seconds(120)))
        << "signal " << signal_number;
    ASSERT_EQ(::kill(static_cast<pid_t>(program->id()), signal_number), 0);
    // The limit of the process (300 s) is the generous bound; the program
    // looks for the request five times a second.
    EXPECT_EQ(program->Wait(), 128 + signal_number) << "signal " << signal_number;
  }
}

}  // namespace
