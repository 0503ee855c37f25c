// engine_probe: loads the classifier as the program does, classifies one heading line and
// prints "kind K TEXT", then "mapped PATH" for every file named engine.so mapped into the
// process. With --wait it first prints "waiting" and waits for a line on standard input, so
// that a test can change the program's surroundings (remove the program file) before the
// engine is loaded.
#include "marvik/index/enginelibrary.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--wait") {
    std::printf("waiting\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
  }
  CEngineLibrary engine;
  std::string text;
  const int kind = engine.Analyse("<a name=221504><h1>200205-221504</h1>", text);
  std::printf("kind %d %s\n", kind, text.c_str());

  std::ifstream maps("/proc/self/maps");
  std::set<std::string> mapped;
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path != std::string::npos && line.ends_with("/engine.so")) mapped.insert(line.substr(path));
  }
  for (const std::string& path : mapped) std::printf("mapped %s\n", path.c_str());
  return 0;
}
