#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"Vexlot"};
  CLI11_PARSE(app, argc, argv);
  return 0;
}
