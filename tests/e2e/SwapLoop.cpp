// Exchanges two names for ever (an atomic exchange, as another user racing a start would), until
// it is killed. For the end-to-end tests of folders swapped between a check and a use.
#include <cstdio>
#include <fcntl.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    for (;;)
        renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
}
