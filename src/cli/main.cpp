// ortlan-compare: compares two BMP images from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "CompareCli.h"

int main(int argc, char** argv)
{
    return CompareCli(std::cout, std::cerr).run(std::vector<std::string>(argv + 1, argv + argc));
}
