#pragma once

namespace brelm {

// The program's main routine: runs the application on the desktop backend; never returns.
[[noreturn]] void app_main(int argc, char** argv);

}  // namespace brelm
