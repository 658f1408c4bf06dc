#include <cstdio>

int main()
{
    // The window layer is not built yet; the engine libraries are exercised by the tests.
    std::fprintf(stderr, "Quenlark: the main window is not available in this build yet.\n");
    return 1;
}
