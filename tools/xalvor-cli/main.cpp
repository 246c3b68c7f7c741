// xalvor-cli: a small command-line probe over the game's own code.
#include <iostream>

#include "Command.h"

namespace xcli {

// A function-local static exists before any Registrar in another file's static initialisation uses
// it, whatever order the files are initialised in.
std::map<std::string, CommandFn>& commands() {
  static std::map<std::string, CommandFn> table;
  return table;
}

int fail(const std::string& message) {
  std::cerr << "xalvor-cli: " << message << '\n';
  return 2;
}

// The first match wins. value is left untouched when the flag is absent, so caller defaults such
// as "0" survive, and error is set only when the flag is the last argument.
bool option(const std::vector<std::string>& args, const std::string& name, std::string& value,
            std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) {
        error = "missing value after " + name;
        return false;
      }
      value = args[i + 1];
      return true;
    }
  }
  return false;
}

}  // namespace xcli

int main(int argc, char** argv) {
  auto& table = xcli::commands();
  if (argc < 2 || table.find(argv[1]) == table.end()) {
    std::cerr << "usage: xalvor-cli COMMAND [OPTIONS]\ncommands:";
    for (const auto& [name, fn] : table) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  // The program name and the command name are dropped.
  std::vector<std::string> args(argv + 2, argv + argc);
  return table[argv[1]](args);
}
