#include "app/CompanySession.h"

#include "app/ImportTexts.h"
#include "config/MyConfig.h"
#include "config/TextFile.h"
#include "datasets/AccountFiles.h"
#include "filer/MyFiler.h"
#include "filer/SavedFileRecovery.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {
namespace {

bool engine_started = false;
std::vector<std::string> not_written_back;

void StartEngine() {
  if (IsamInit(2, kPageBuffers) == 0) FilerFailure(IsamErrorCode, "");
  engine_started = true;
  FilerSaveMode = false;
  FilerFlushAfterAdd = false;
}

// The program ends after its start-up without the close steps; the engine
// still lets go of its files and locks.
SessionStart EndAfterRecoveryNo() {
  // status: the start-up changed nothing; the exit always ends the engine, letting go of what it opened.
  IsamExit();
  engine_started = false;
  return SessionStart::kRecoveryDeclined;
}

}  // namespace

SessionStart OpenCompanySession(const std::string& directory) {
  not_written_back.clear();
  if (platform::ChangeDirectory(directory) != platform::kOk) return SessionStart::kCannotEnter;
  if (!platform::FileExists("APINFO.DAT")) {
    ui::ShowError(platform::Say(texts::kNoApFiles));
    return SessionStart::kNoApInfo;
  }
  config::ReadSettings();
  const int declines_before = SavedFileDeclines();
  try {
    StartEngine();
    datasets::OpenAccountFiles();
  } catch (const ui::OperationEnded&) {
    // After a No to a recovery question the open went on and may have met a
    // file it refuses (the in-use mark): the start-up still ends as after
    // the No, without the close steps.
    if (SavedFileDeclines() != declines_before) return EndAfterRecoveryNo();
    CloseCompanySession();
    return SessionStart::kEnded;
  } catch (const config::FileError& e) {
    // An information file that exists but cannot be read, or that the user
    // may not change (it is written back at the close).
    ui::ShowError(e.code() == platform::kAccessDenied ? FilerAccessDeniedText(e.name()) : std::string(e.what()));
    CloseCompanySession();
    return SessionStart::kEnded;
  }
  if (ui::ApplicationEndRequested()) return EndAfterRecoveryNo();
  return SessionStart::kReady;
}

bool CloseCompanySession() {
  if (!engine_started) return true;
  engine_started = false;
  not_written_back = datasets::CloseAccountFiles();
  // status: every fileblock was closed above, each close's failure told there;
  // the exit has nothing left to close and always ends the engine.
  IsamExit();
  return not_written_back.empty();
}

const std::vector<std::string>& FilesNotWrittenBack() { return not_written_back; }

}  // namespace app
