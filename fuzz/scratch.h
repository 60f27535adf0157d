// A private folder for the files a fuzz target hands to code that reads
// files by name. Made once per process, on a memory file system when there is
// one, with a short path (the engine cuts fileblock file names to 64
// characters).
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// Removes the folder when the process ends normally.
struct ScratchRemover {
  std::filesystem::path folder;
  ~ScratchRemover() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    std::random_device random;
    const std::filesystem::path made = base / ("ivfz" + std::to_string(random() % 1000000000u));
    std::filesystem::create_directories(made, ec);
    return made;
  }();
  static const ScratchRemover remover{folder};
  return folder;
}

inline std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace fuzz
