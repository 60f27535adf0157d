// One fuzz target = one function taking the input bytes.
//
// Built for libFuzzer (the fuzz build), FUZZ_TARGET(name, function) defines
// the fuzzer's entry point. Built into the regression test
// (IMPVND_FUZZ_REGRESSION), it records the function under its name instead,
// so that the inputs kept under fuzz/regressions/<name>/ and the seed corpus
// under fuzz/corpus/<name>/ run through exactly the code the fuzzer ran.
//
// A target reports a broken property with FUZZ_REQUIRE, which aborts: the
// fuzzer keeps the input, the regression test dies with the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace fuzz {

using TargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

inline std::map<std::string, TargetFunction>& Targets() {
  static std::map<std::string, TargetFunction> targets;
  return targets;
}

struct Registration {
  Registration(const char* name, TargetFunction f) { Targets()[name] = f; }
};

}  // namespace fuzz

#define FUZZ_REQUIRE(cond)                                                                   \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "fuzz property failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

#ifdef IMPVND_FUZZ_REGRESSION
#define FUZZ_TARGET(name, function) static const fuzz::Registration fuzz_registration_##function(name, function);
#else
#define FUZZ_TARGET(name, function)                                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    function(data, size);                                                          \
    return 0;                                                                      \
  }
#endif
