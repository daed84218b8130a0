// Placeholder until the program is built: says so and fails.
#include <cstdio>

int main() {
  std::fputs("hitrankr is not built yet.\n", stderr);
  return 1;
}
