// Pukonbo: builds the window and the game, then hands over to the loop.
#include "game/form1.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"

int main() {
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(error);
  if (!platform) {
    pukonbo::os::ReportFatal(error);
    return 1;
  }
  pukonbo::Form1 form(*platform);
  form.Form_Load();
  return platform->Run(form);
}
