#include "app/console.h"

bool attachToConsole()
{
    // A program here always has the standard streams it was started with.
    return true;
}
