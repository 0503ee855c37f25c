// marvik-settings: reads or writes one value of a data.ini the way the program does.
//
//   marvik-settings --ini PATH SECTION KEY          prints the value
//   marvik-settings --ini PATH SECTION KEY VALUE    writes it (the file keeps everything else)
//
// Values are code page 932 bytes in the file; the tool passes bytes through unchanged.

#include "marvik/settings/inifile.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if ((argc != 5 && argc != 6) || std::strcmp(argv[1], "--ini") != 0) {
    std::fputs("usage: marvik-settings --ini PATH SECTION KEY [VALUE]\n", stderr);
    return 2;
  }
  CIniFile ini{std::string(argv[2])};
  if (argc == 5) {
    std::printf("%s\n", ini.ReadString(argv[3], argv[4]).c_str());
    return 0;
  }
  if (ini.WriteString(argv[3], argv[4], argv[5]) != 0) {
    std::fprintf(stderr, "marvik-settings: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
