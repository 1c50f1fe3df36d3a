// Stand-in for the keyword-index rebuild program (menu 28): no window, no
// rebuild. The cataloguing program hands over to it with "28"; it ends at once.
// Exit codes: 0 started as menu 28, 2 otherwise.
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "28") == 0 ? 0 : 2;
}
