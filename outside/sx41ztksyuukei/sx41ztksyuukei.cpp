// Stand-in for the stock statistics re-count program (menu 56): no window, no
// re-count. The initialisation program starts it with "56" and waits for it
// to end; it ends at once.
// Exit codes: 0 started as menu 56, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "56") == 0 ? 0 : 2;
}
