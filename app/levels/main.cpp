// vexlot-levels: validate, solve, generate and render level files (see app/levels/level_tool.h).
#include <iostream>

#include "app/levels/level_tool.h"

int main(int argc, char** argv) { return levels::runLevelTool(argc, argv, std::cout, std::cerr); }
