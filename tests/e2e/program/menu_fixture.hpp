#pragma once

// The program with the shell's menu trace (a test aid) on: every bar a window gets or changes to,
// read back from the GTK widgets, one JSON line each.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {

class MenuEndToEnd : public ProgramEndToEnd {
 protected:
  std::unique_ptr<RunningProgram> start_traced_program(
      std::map<std::string, std::string> extra_environment = {}) {
    extra_environment.emplace("BRELM_TEST_MENU_TRACE", trace_file().string());
    return start_program({}, extra_environment);
  }

  std::filesystem::path trace_file() const { return home_ / "menu-trace.jsonl"; }

  // The trace line of every bar the `main` window got, in order; only complete lines count.
  std::vector<json> traces_of_main() const {
    std::ifstream in(trace_file());
    std::string content(std::istreambuf_iterator<char>(in), {});
    std::vector<json> traces;
    for (std::size_t start = 0, end = 0; (end = content.find('\n', start)) != std::string::npos;
         start = end + 1) {
      json line = json::parse(content.substr(start, end - start));
      if (line["window"] == "main") traces.push_back(std::move(line));
    }
    return traces;
  }

  // The menus of every bar the `main` window got, in order.
  std::vector<json> bars_of_main() const {
    std::vector<json> bars;
    for (const json& trace : traces_of_main()) bars.push_back(trace["menus"]);
    return bars;
  }
};

}  // namespace brelm
