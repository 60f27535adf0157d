// The company list file "USERDRV.INI": every line through the line parser,
// the whole file through LoadList, and the list written back with SaveList
// and loaded again.
//
// Properties: a parsed line formats back to a line that parses to the same
// entry (unless the entry is empty, which is written as an empty line);
// LoadList fills exactly ListCapacity positions; and what SaveList writes
// loads back to the same positions.
#include <string>
#include <vector>

#include "company/CompanyList.h"
#include "config/MyConfig.h"
#include "config/TextFile.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"

namespace {

void CompanyListTarget(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : config::SplitLines(text)) {
    company::CompanyEntry entry;
    if (!company::ParseListLine(line, entry)) continue;
    FUZZ_REQUIRE(entry.Name.find(';') == std::string::npos);
    FUZZ_REQUIRE(entry.Directory.find('|') == std::string::npos);
    if (entry.IsEmpty()) continue;
    company::CompanyEntry again;
    FUZZ_REQUIRE(company::ParseListLine(company::FormatListLine(entry), again));
    FUZZ_REQUIRE(again == entry);
  }

  config::settings() = config::Settings{};
  company::SetListFolder(fuzz::ScratchFolder().string());
  fuzz::WriteScratchFile(company::ListFileName(), text);
  std::vector<company::CompanyEntry> positions;
  int entries = 0;
  company::LoadList(positions, [&](std::int32_t position, const company::CompanyEntry&) {
    FUZZ_REQUIRE(position >= 1 && position <= company::ListCapacity());
    ++entries;
  });
  FUZZ_REQUIRE(static_cast<std::int32_t>(positions.size()) == company::ListCapacity());

  company::SaveList(positions);
  std::vector<company::CompanyEntry> reloaded;
  company::LoadList(reloaded);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const company::CompanyEntry expected = positions[k].IsEmpty() ? company::CompanyEntry{} : positions[k];
    FUZZ_REQUIRE(reloaded[k] == expected);
  }
}

}  // namespace

FUZZ_TARGET("company_list", CompanyListTarget)
