#pragma once
// Command registry of the developer probe: each cmd_*.cpp file registers one
// command with XALVOR_CLI_COMMAND; main() dispatches on the first argument.

#include <map>
#include <string>
#include <vector>

namespace xcli {

/// A command receives its arguments after the command name; it returns the exit status.
using CommandFn = int (*)(const std::vector<std::string>& args);

/// Registered commands by name.
std::map<std::string, CommandFn>& commands();

/// Registers a command at static-initialisation time.
struct Registrar {
  Registrar(const char* name, CommandFn fn) { commands()[name] = fn; }
};

/// Reports a usage or input error: one line on stderr, exit status 2.
int fail(const std::string& message);

/// Looks up "--name VALUE" in args; returns false when absent. A flag without
/// its value is reported through `error`.
bool option(const std::vector<std::string>& args, const std::string& name, std::string& value,
            std::string& error);

}  // namespace xcli

#define XALVOR_CLI_CONCAT2(a, b) a##b
#define XALVOR_CLI_CONCAT(a, b) XALVOR_CLI_CONCAT2(a, b)
#define XALVOR_CLI_COMMAND(name, fn) \
  static ::xcli::Registrar XALVOR_CLI_CONCAT(xalvorCliRegistrar, __LINE__)(name, fn)
