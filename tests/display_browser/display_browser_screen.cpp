// The browser test's program: the display of a small test screen, run as `qimu` runs the
// application's. It prints the address to open ("qimu: the application is at <url>"), then a
// line for each thing the screen sees ("saw <what>"), and stops on SIGTERM or SIGINT.
#include <iostream>
#include <string>

#include "display/display_test_screen.h"
#include "platform/display/display_runner.h"
#include "platform/foundation/app_context.h"
#include "platform/graphics/view_drawing.h"

int main() {
  qimu::AppContext context;
  qimu::installViewDrawing();
  auto screen = qimu::testing::makeDisplayTestScreen(8);
  screen.recorder->onNote = [](const std::string& line) { std::cout << "saw " << line << std::endl; };
  return qimu::runDisplayUntilStopped(qimu::DisplayServer::Options{}, false, std::cout, std::cerr);
}
