// The key tables of both settings files (internal to the configuration unit).
//
// Each rule names a key with its "=" and how its value sets a setting. The
// tables list the keys in the order in which a line is tested against them;
// the first key that matches sets its setting. The per-module keys and the
// three variant families are formed for the running module and variant only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/MyConfig.h"

namespace config {

struct KeyRule {
  std::string key;  // including the "="
  std::function<void(Settings&, const std::string& value)> apply;
};

// Built for the running module and variant of `s`.
std::vector<KeyRule> UserFileRules(const Settings& s);
std::vector<KeyRule> InstallFileRules();

}  // namespace config
