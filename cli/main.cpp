// Placeholder until the command-line host lands.
#include "cli/commands.h"

int main()
{
    return 2;
}
