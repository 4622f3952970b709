#include <cstdio>

int main() {
    std::fputs("lanternfield-headless: not built yet\n", stderr);
    return 1;
}
