#include <stdio.h>
#include "vexa.h"

int main(void) {
    printf("libvexa demo\n");
    return 0;
}
