// The message file "QXERROR.MSG" read by ShowErrorExplanation. The first two
// bytes of the input choose the error code asked for, the rest is the file.
//
// Properties: reading never fails on content; the explanation holds only
// lines of the file (each followed by a line break) and no header line; and
// the current directory is the same afterwards.
#include <sstream>
#include <string>

#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace {

void MessageFileTarget(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const auto code = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  fuzz::WriteScratchFile("QXERROR.MSG", text);
  config::paths().StartDir = fuzz::ScratchFolder().string();

  const std::string before = platform::CurrentDirectory();
  std::ostringstream out;
  ui::ShowErrorExplanation(code, out);
  FUZZ_REQUIRE(platform::CurrentDirectory() == before);

  const std::string explanation = out.str();
  FUZZ_REQUIRE(explanation.empty() || explanation.back() == '\n');
  FUZZ_REQUIRE(explanation.find("%ERROR%") == std::string::npos || text.find("%ERROR%") != std::string::npos);
  std::istringstream lines(explanation);
  std::string utf8_text = platform::Cp874ToUtf8(text);
  for (std::string line; std::getline(lines, line);) {
    FUZZ_REQUIRE(!line.starts_with("%ERROR%"));
    FUZZ_REQUIRE(utf8_text.find(line) != std::string::npos);
  }
}

}  // namespace

FUZZ_TARGET("message_file", MessageFileTarget)
