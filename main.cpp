// Pukonbo: reads the command line, builds the window and the game, then
// hands over to the loop.
#include "game/form1.h"
#include "platform/sdl/options.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"

int main(int argc, char** argv) {
  pukonbo::Options options;
  if (const auto status = pukonbo::ReadOptions(argc, argv, options)) return *status;
  if (const auto status = pukonbo::OpenFiles(options)) return *status;
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(options, error);
  if (!platform) {
    pukonbo::os::ReportFatal(error);
    return 1;
  }
  // Only now, with the window open, is an older recording replaced.
  if (!platform->StartRecording(error)) {
    pukonbo::os::ReportFatal(error);
    return 2;
  }
  pukonbo::Form1 form(*platform);
  form.Form_Load();
  return platform->Run(form);
}
