// Stand-in for the budget program (menu 36): no window, no work.
// The initialisation program hands over to it with "36"; it ends at once.
// Exit codes: 0 started as menu 36, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "36") == 0 ? 0 : 2;
}
