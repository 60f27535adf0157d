/*
 * Decides once, at construction, whether progress is shown, then hands out an observer that calls
 * Show whenever pace_ says a row is due. The observer keeps `this`, so the object must outlive the
 * import. Finish comes last and ends the line if one was written.
 */
#include "tools/cli_progress.h"

#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "ui/CommandLineTexts.h"

namespace {

constexpr std::uint64_t kIntervalMs = 250;

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

CliProgress::CliProgress(int data_rows)
    : enabled_(data_rows >= kLargeSheetRows && StandardErrorIsTerminal()), pace_(kIntervalMs) {}

app::ImportProgress CliProgress::Observer() {
  if (!enabled_) return nullptr;
  return [this](int row, int rows) {
    if (pace_.Due(row, rows)) Show(row, rows);
  };
}

void CliProgress::Show(int row, int rows) {
  // The carriage return goes back to the start of the line, so each text overwrites the one
  // before.
  std::cerr << "\r" << ui::cli::Say(ui::cli::Text::kProgress, {std::to_string(row), std::to_string(rows)}) << std::flush;
  shown_ = true;
}

void CliProgress::Finish() {
  if (!shown_) return;
  std::cerr << "\n" << std::flush;
  shown_ = false;
}
