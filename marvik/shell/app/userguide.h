#pragma once

#include <QString>

// The absolute path of the user guide (guide.html) that comes with the program: beside the
// program in a build tree, in the documentation folder of an install. Empty when neither exists.
QString UserGuidePath();
