#include <cstdio>

int main()
{
    std::puts("Gyrolan: the protractor window is not there yet.");
    return 0;
}
